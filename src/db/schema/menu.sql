-- The suite's menu database: its users and the rights of their groups.

CREATE TABLE ID_User (
    UserID VARCHAR(20) NOT NULL PRIMARY KEY,
    UserName VARCHAR(40),
    GrpID VARCHAR(20)
);

-- One row per group, application and program. A flag "Y" grants the right;
-- RFlag (run) withholds only when it is "N".
CREATE TABLE ID_Right (
    GrpID VARCHAR(20) NOT NULL,
    APID VARCHAR(10) NOT NULL,
    ProgID VARCHAR(20) NOT NULL,
    RFlag VARCHAR(1),
    AFlag VARCHAR(1),
    QFlag VARCHAR(1),
    UFlag VARCHAR(1),
    DFlag VARCHAR(1),
    PFlag VARCHAR(1),
    PRIMARY KEY (GrpID, APID, ProgID)
);
