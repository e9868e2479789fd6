-- The suite's message catalogue: one text per message id. A text may hold
-- the placeholders %%1, %%2 and %%3.

CREATE TABLE Msg (
    MsgID VARCHAR(30) NOT NULL PRIMARY KEY,
    MsgText VARCHAR(255)
);
