-- Head-office database: the suite's parameters and codes, the stores and the
-- sales, checks, production and purchase records gathered from them.
--
-- One script for SQLite and PostgreSQL. Business dates are DATE, times of
-- issue TIMESTAMP; amounts are DECIMAL(14,2), counts INTEGER. Names are
-- unquoted, so PostgreSQL keeps them in lower case and every spelling in
-- the statements finds them.
--
-- SQLite: date columns hold text in the program's literal form
-- 'YYYY/MM/DD HH:MM:SS' (business dates at midnight), so that comparisons
-- with date literals are text comparisons and month() and year() can read
-- them; amounts have numeric affinity (whole amounts are stored as
-- integers, others as reals).
-- PostgreSQL: the month() and year() the annual reports group by come from
-- postgres-functions.sql, which the schema access puts in front of this.

-- One text value per parameter ("ProdAPP", "CustApp", "LogoFile", ...).
CREATE TABLE xxPARAM (
    ParamID VARCHAR(30) NOT NULL PRIMARY KEY,
    ParamValue VARCHAR(255),
    Dscp VARCHAR(60)
);

-- Descriptions per code type and code ("ShipTerm", "PayType", "KPTYPE", ...).
CREATE TABLE xxCODE (
    CodeType VARCHAR(20) NOT NULL,
    Code VARCHAR(20) NOT NULL,
    Dscp VARCHAR(60),
    Remark VARCHAR(60),
    PRIMARY KEY (CodeType, Code)
);

-- The chain's stores; zone "XXX" holds stores that are no longer listed.
-- Each store's own database is named after its company number.
CREATE TABLE Store (
    StoreID VARCHAR(10) NOT NULL PRIMARY KEY,
    StoreName VARCHAR(40),
    ZoneNo VARCHAR(10) NOT NULL,
    ListNo INTEGER,
    CompNo VARCHAR(20)
);

-- Connection settings of the store systems: a connection string template
-- with the placeholder [DBNAME] and the scrambled database password.
CREATE TABLE id_apsys (
    APID VARCHAR(10) NOT NULL PRIMARY KEY,
    ADOCntStr VARCHAR(255),
    DBPWD VARCHAR(60)
);

-- Daily sales summary, one row per store and business day.
CREATE TABLE DSales (
    StoreID VARCHAR(10) NOT NULL,
    OPDate DATE NOT NULL,
    OrderAmt DECIMAL(14,2) DEFAULT 0,
    Service DECIMAL(14,2) DEFAULT 0,
    ItemFreeAmt DECIMAL(14,2) DEFAULT 0,
    PayAmt3 DECIMAL(14,2) DEFAULT 0,
    Tax DECIMAL(14,2) DEFAULT 0,
    DOAmt DECIMAL(14,2) DEFAULT 0,
    Discount DECIMAL(14,2) DEFAULT 0,
    SalesNet DECIMAL(14,2) DEFAULT 0,
    PrePayAmt DECIMAL(14,2) DEFAULT 0,
    DeductAmt DECIMAL(14,2) DEFAULT 0,
    NIAmt DECIMAL(14,2) DEFAULT 0,
    CashOut DECIMAL(14,2) DEFAULT 0,
    CheckAmt DECIMAL(14,2) DEFAULT 0,
    CustTotal INTEGER DEFAULT 0,
    -- Order amount by item class (code type "Itemcode"); 00 holds the items
    -- of no class.
    DeptAmt00 DECIMAL(14,2) DEFAULT 0,
    DeptAmt01 DECIMAL(14,2) DEFAULT 0,
    DeptAmt02 DECIMAL(14,2) DEFAULT 0,
    DeptAmt03 DECIMAL(14,2) DEFAULT 0,
    DeptAmt04 DECIMAL(14,2) DEFAULT 0,
    PRIMARY KEY (StoreID, OPDate)
);

-- Checks: one row per settled check. Remark is the reason of a discount,
-- VIPNo the member card entered on the check ('' when none).
CREATE TABLE OCHECK (
    StoreID VARCHAR(10) NOT NULL,
    OPDate DATE NOT NULL,
    CheckNo VARCHAR(20) NOT NULL,
    ShiftID VARCHAR(5),
    POSID VARCHAR(5),
    CheckTime VARCHAR(8),
    OrderAmt DECIMAL(14,2) DEFAULT 0,
    Service DECIMAL(14,2) DEFAULT 0,
    ItemFreeAmt DECIMAL(14,2) DEFAULT 0,
    DOAmt DECIMAL(14,2) DEFAULT 0,
    Discount DECIMAL(14,2) DEFAULT 0,
    CheckAmt DECIMAL(14,2) DEFAULT 0,
    CustTotal INTEGER DEFAULT 0,
    VIPNo VARCHAR(20) DEFAULT '',
    Remark VARCHAR(60),
    PRIMARY KEY (StoreID, OPDate, CheckNo)
);
CREATE INDEX OCHECK_VIPNo ON OCHECK (VIPNo);

-- Order items summed per store, business day and item.
CREATE TABLE ORDERSUM (
    StoreID VARCHAR(10) NOT NULL,
    OPDate DATE NOT NULL,
    ItemCode VARCHAR(20) NOT NULL,
    ItemName VARCHAR(40),
    KPType VARCHAR(10),
    Price DECIMAL(14,2) DEFAULT 0,
    Qty INTEGER DEFAULT 0,
    Amt DECIMAL(14,2) DEFAULT 0,
    PRIMARY KEY (StoreID, OPDate, ItemCode)
);
CREATE INDEX ORDERSUM_KPType ON ORDERSUM (KPType, StoreID, OPDate);

-- Sales per store, business day and department.
CREATE TABLE kptypesum (
    StoreID VARCHAR(10) NOT NULL,
    OPDate DATE NOT NULL,
    KPType VARCHAR(10) NOT NULL,
    Qty INTEGER DEFAULT 0,
    Amt DECIMAL(14,2) DEFAULT 0,
    ItemFreeAmt DECIMAL(14,2) DEFAULT 0,
    PRIMARY KEY (StoreID, OPDate, KPType)
);

-- Sales per store, business day and shift.
CREATE TABLE possum (
    StoreID VARCHAR(10) NOT NULL,
    OPDate DATE NOT NULL,
    ShiftID VARCHAR(5) NOT NULL,
    OrderAmt DECIMAL(14,2) DEFAULT 0,
    SalesNet DECIMAL(14,2) DEFAULT 0,
    CheckAmt DECIMAL(14,2) DEFAULT 0,
    CustTotal INTEGER DEFAULT 0,
    PRIMARY KEY (StoreID, OPDate, ShiftID)
);

-- Production report: per store, day and item the quantity produced, the
-- stock-count adjustment and the losses.
CREATE TABLE prodrpt (
    StoreID VARCHAR(10) NOT NULL,
    ProdDate DATE NOT NULL,
    ItemCode VARCHAR(20) NOT NULL,
    Price DECIMAL(14,2) DEFAULT 0,
    ProdQty INTEGER DEFAULT 0,
    AdjustQty INTEGER DEFAULT 0,
    ODQty INTEGER DEFAULT 0,
    PRIMARY KEY (StoreID, ProdDate, ItemCode)
);

-- Customer orders taken for later delivery, with their delivery method
-- (code type "ShipTerm") and payment type (code type "PayType").
CREATE TABLE po_h (
    PONo VARCHAR(20) NOT NULL PRIMARY KEY,
    StoreID VARCHAR(10),
    OrderDate DATE,
    ShipDate DATE,
    ShipTerm VARCHAR(10),
    PayType VARCHAR(10),
    Amt DECIMAL(14,2) DEFAULT 0
);
CREATE INDEX po_h_ShipDate ON po_h (ShipDate);

-- The shifts of the business.
CREATE TABLE shift (
    ShiftID VARCHAR(5) NOT NULL PRIMARY KEY,
    ShiftName VARCHAR(20)
);

-- Members, by card number; FmComID is the member's source store.
CREATE TABLE cust (
    CustNo VARCHAR(20) NOT NULL PRIMARY KEY,
    CustName VARCHAR(40),
    Tel1 VARCHAR(20),
    Tel2 VARCHAR(20),
    Mobile VARCHAR(20),
    FmComID VARCHAR(10)
);
CREATE INDEX cust_FmComID ON cust (FmComID);

-- Uniform invoices issued by the head office's own registers. Remark is the
-- payment note, "C/" followed by the card number for a card payment.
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
