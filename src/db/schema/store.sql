-- A store's own database: its invoices and order items.
-- Business dates are DATE, times of issue TIMESTAMP; on SQLite they hold
-- text in the form 'YYYY/MM/DD HH:MM:SS'.

-- Uniform invoices issued by the store's registers. Remark is the payment
-- note, "C/" followed by the card number for a card payment.
CREATE TABLE INVOICE (
    InvNo VARCHAR(12) NOT NULL PRIMARY KEY,
    InvDate DATE,
    FileDate TIMESTAMP,
    OPDate DATE,
    StoreID VARCHAR(10),
    POSID VARCHAR(5),
    InvAmt DECIMAL(14,2),
    BNo VARCHAR(10),
    Remark VARCHAR(60),
    UserID VARCHAR(20),
    DelMark VARCHAR(1)
);
CREATE INDEX INVOICE_OPDate ON INVOICE (OPDate);

-- Order items, one row per item of a check. Tickets redeemed while the
-- register was offline are booked with the item code '離線核銷', the ticket
-- number in Remark and the ticket's cost price.
CREATE TABLE OrderI (
    OPDate DATE NOT NULL,
    RefCheckNo VARCHAR(20) NOT NULL,
    SeqNo INTEGER NOT NULL,
    OrderTime VARCHAR(8),
    ItemCode VARCHAR(20),
    ItemName VARCHAR(40),
    KPType VARCHAR(10),
    Price DECIMAL(14,2) DEFAULT 0,
    Qty INTEGER DEFAULT 0,
    Amt DECIMAL(14,2) DEFAULT 0,
    Remark VARCHAR(60),
    PRIMARY KEY (OPDate, RefCheckNo, SeqNo)
);
CREATE INDEX OrderI_ItemCode ON OrderI (ItemCode, OPDate);
