-- Template book "blank4": the schema and the lookup rows of a new, empty book at version 5.13.
-- The build runs this script into an empty SQLite file. Storage conventions: see README.md
-- (DATETIME = REAL day count from 1899-12-30, CURRENCY = REAL currency units, YESNO = -1/0,
-- text compared without case).
--
-- Numeric columns default to 0 throughout: a writer that names only some columns (the quick-entry
-- companion, the importer, an insert of the object kind alone) must leave rows that read back the
-- same as rows written in full, and the list queries compare flags with "=0". Dates and texts
-- have no default: "Birth is not null" and similar tests rely on a missing date being NULL.

BEGIN;

-- ---------------------------------------------------------------------------------------------
-- Book settings, history, lookups
-- ---------------------------------------------------------------------------------------------

-- Row 0 version, 1 base currency, 2 password digest, 3 current budget, 4 start page,
-- 5 companion's default account, 6 gold object.
CREATE TABLE TBSystem (
    ID        INTEGER PRIMARY KEY,
    NameValue TEXT(50) COLLATE NOCASE,
    SysValue  TEXT COLLATE NOCASE
);

-- Pages that were open when the book was last closed; read back in insertion order.
CREATE TABLE TbHistory (
    ClassName   TEXT(50) COLLATE NOCASE,
    InnerNumber INTEGER DEFAULT 0
);

CREATE TABLE TBTransType (
    ID   INTEGER PRIMARY KEY,
    Name TEXT(50) COLLATE NOCASE
);

CREATE TABLE TBAcctType (
    ID   INTEGER PRIMARY KEY,
    Name TEXT(50) COLLATE NOCASE
);

-- Income and expense categories; IDs below 100 are the system's own.
CREATE TABLE TBCategory (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    ID1         INTEGER DEFAULT 0,
    CName       TEXT(20) COLLATE NOCASE,
    CType       INTEGER DEFAULT 0,
    Freq        INTEGER DEFAULT 0,
    mandatory   YESNO DEFAULT 0,
    Description TEXT(50) COLLATE NOCASE,
    HideFlag    INTEGER DEFAULT 0
);
CREATE INDEX TBCategory_ID1 ON TBCategory(ID1);   -- children of a category

-- Preset descriptions offered by the entry dialogs.
CREATE TABLE TBMemoTemp (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    IsSys   YESNO DEFAULT 0,
    IsHiden YESNO DEFAULT 0,
    Name    TEXT(100) COLLATE NOCASE
);

-- Family members (Type 0), contacts (1) and institutions (2).
CREATE TABLE TBPerson (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT(40) COLLATE NOCASE,
    Type    INTEGER DEFAULT 0,
    Address TEXT(50) COLLATE NOCASE,
    Connect TEXT(100) COLLATE NOCASE,
    Birth   DATETIME,
    Sex     INTEGER DEFAULT 0,
    Icon    INTEGER DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------
-- Accounts and account groups
-- ---------------------------------------------------------------------------------------------

CREATE TABLE TBStdAcct (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Name        TEXT(100) COLLATE NOCASE,
    AcctType    INTEGER DEFAULT 0,
    cacct       INTEGER DEFAULT 0,
    CurrType    INTEGER DEFAULT 0,
    Description TEXT(100) COLLATE NOCASE,
    Owner       INTEGER DEFAULT 0,
    HideFlag    INTEGER DEFAULT 0,
    Finished    YESNO DEFAULT 0,
    WriteOff    INTEGER DEFAULT 0
);

-- Membership of an account in an account group.
CREATE TABLE TBAcctRelation (
    AcctID  INTEGER DEFAULT 0,
    GroupID INTEGER DEFAULT 0
);
CREATE INDEX TBAcctRelation_AcctID ON TBAcctRelation(AcctID);   -- "AcctID in (select AcctID from TBAcctRelation ...)"
CREATE INDEX TBAcctRelation_GroupID ON TBAcctRelation(GroupID);

CREATE TABLE TBAcctGroup (
    ID   INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT(50) COLLATE NOCASE
);

-- Bank details of an account (AcctID) or of an account group (GroupID).
CREATE TABLE TBAcctDetail (
    AcctID        INTEGER,
    GroupID       INTEGER,
    InstitutionID INTEGER DEFAULT 0,
    AcctNo        TEXT(50) COLLATE NOCASE,
    CardNo        TEXT(50) COLLATE NOCASE,
    ClientNo      TEXT(50) COLLATE NOCASE,
    Rate          DOUBLE DEFAULT 0,
    Contact       TEXT(50) COLLATE NOCASE,
    Tele          TEXT(20) COLLATE NOCASE,
    BankID        INTEGER DEFAULT 0,
    IsOnline      YESNO DEFAULT 0,
    Password      TEXT(20) COLLATE NOCASE,
    Note          TEXT(200) COLLATE NOCASE
);
CREATE INDEX TBAcctDetail_AcctID ON TBAcctDetail(AcctID);
CREATE INDEX TBAcctDetail_GroupID ON TBAcctDetail(GroupID);

-- Online state of an account (AcctID) or of an account group (GroupID).
CREATE TABLE TBAcctState (
    ID               INTEGER PRIMARY KEY AUTOINCREMENT,
    AcctID           INTEGER,
    GroupID          INTEGER,
    LastDownloadDate DATETIME,
    OnlineBalance    CURRENCY DEFAULT 0
);
CREATE INDEX TBAcctState_AcctID ON TBAcctState(AcctID);

CREATE TABLE TBCreditCardAcct (
    AcctID  INTEGER,
    Limited CURRENCY DEFAULT 0
);
CREATE INDEX TBCreditCardAcct_AcctID ON TBCreditCardAcct(AcctID);

-- Fixed deposits (kind 5) and bank wealth products (kind 15).
CREATE TABLE TBDepositAcct (
    AcctID     INTEGER,
    type       INTEGER DEFAULT 0,
    term       INTEGER DEFAULT 0,
    InitSum    CURRENCY DEFAULT 0,
    TaxDeduct  YESNO DEFAULT 0,
    EndAmount  CURRENCY DEFAULT 0,
    BeginDate  DATETIME,
    EndDate    DATETIME,
    Yrate      DOUBLE DEFAULT 0,
    InformDate INTEGER DEFAULT 0,
    RemindFlag INTEGER DEFAULT 0
);
CREATE INDEX TBDepositAcct_AcctID ON TBDepositAcct(AcctID);

-- Loans and claims. AnnualRate is the fraction x 1,000,000.
CREATE TABLE TBDebtAcct (
    AcctID      INTEGER,
    Creditor    INTEGER DEFAULT 0,
    Cautionern  INTEGER DEFAULT 0,
    PayFreq     INTEGER DEFAULT 0,
    PayMode     INTEGER DEFAULT 0,
    BeginDate   DATETIME,
    EndDate     DATETIME,
    AssetAcctID INTEGER DEFAULT 0,
    CorpusSum   CURRENCY DEFAULT 0,
    Times       INTEGER DEFAULT 0,
    AnnualRate  INTEGER DEFAULT 0,
    PaySum      CURRENCY DEFAULT 0,
    PaidTimes   INTEGER DEFAULT 0,
    RemainSum   CURRENCY DEFAULT 0
);
CREATE INDEX TBDebtAcct_AcctID ON TBDebtAcct(AcctID);

-- Rate history of a loan (fraction x 1,000,000 from TDate on).
CREATE TABLE TBDebtRate (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    AcctID INTEGER DEFAULT 0,
    TDate  DATETIME,
    Rate   INTEGER DEFAULT 0
);
CREATE INDEX TBDebtRate_AcctID ON TBDebtRate(AcctID, TDate);

CREATE TABLE TBAssetAcct (
    AcctID             INTEGER,
    AssetName          TEXT(20) COLLATE NOCASE,
    AssetValue         CURRENCY DEFAULT 0,
    AssetCalueCurrency INTEGER DEFAULT 0,
    AssetType          INTEGER DEFAULT 0,
    DebtAcctID         INTEGER DEFAULT 0
);
CREATE INDEX TBAssetAcct_AcctID ON TBAssetAcct(AcctID);

CREATE TABLE TBSecurityAcct (
    AcctID       INTEGER,
    code1        TEXT(20) COLLATE NOCASE,
    code2        TEXT(20) COLLATE NOCASE,
    SecuAcctType INTEGER DEFAULT 0
);
CREATE INDEX TBSecurityAcct_AcctID ON TBSecurityAcct(AcctID);

CREATE TABLE TBInsure (
    AcctID      INTEGER,
    Owner       INTEGER DEFAULT 0,
    Beneficiary INTEGER DEFAULT 0,
    Insurer     INTEGER DEFAULT 0,
    Amount      CURRENCY DEFAULT 0,
    BeginDate   DATETIME,
    EndDate     DATETIME,
    Years       INTEGER DEFAULT 0,
    Institution INTEGER DEFAULT 0,
    IsForLife   YESNO DEFAULT 0,
    InsureType  INTEGER DEFAULT 0,
    AsSave      YESNO DEFAULT 0
);
CREATE INDEX TBInsure_AcctID ON TBInsure(AcctID);

-- Social-insurance details of an insurance account.
CREATE TABLE TBInsureAcctInfo (
    ID                 INTEGER PRIMARY KEY AUTOINCREMENT,
    AcctID             INTEGER DEFAULT 0,
    City               TEXT(255) COLLATE NOCASE,
    NetFlag            INTEGER DEFAULT 0,
    InsuranceCardNo    TEXT(255) COLLATE NOCASE,
    Balance            CURRENCY DEFAULT 0,
    PersonID           TEXT(255) COLLATE NOCASE,
    IdentityCardNo     TEXT(255) COLLATE NOCASE,
    JobDate            DATETIME,
    Employment         TEXT(255) COLLATE NOCASE,
    FirstInsuranceDate DATETIME,
    DeclareSalary      CURRENCY DEFAULT 0,
    PaySalary          CURRENCY DEFAULT 0,
    OverDate           DATETIME,
    OverCausation      TEXT(255) COLLATE NOCASE,
    LocateFlag         INTEGER DEFAULT 0,
    Accrual            CURRENCY DEFAULT 0
);
CREATE INDEX TBInsureAcctInfo_AcctID ON TBInsureAcctInfo(AcctID);

-- An account's own trading-fee schedule (same columns as the public TbTransFee).
CREATE TABLE TBAcctTransFee (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    AcctID INTEGER DEFAULT 0,
    Type   INTEGER DEFAULT 0,
    YJFL   DOUBLE DEFAULT 0,
    YHSL   DOUBLE DEFAULT 0,
    ZDYJ   DOUBLE DEFAULT 0,
    GHF    DOUBLE DEFAULT 0,
    FJF    DOUBLE DEFAULT 0,
    JSFL   DOUBLE DEFAULT 0,
    JSFSX  DOUBLE DEFAULT 0,
    JYGF   DOUBLE DEFAULT 0
);
CREATE INDEX TBAcctTransFee_AcctID ON TBAcctTransFee(AcctID);

-- ---------------------------------------------------------------------------------------------
-- Transactions: recorded (TBTransaction/TBStatement), settled (TBOld...), planned (TBPlan...).
-- The three pairs have the same columns: the transaction classes read and write any of them.
-- ---------------------------------------------------------------------------------------------

CREATE TABLE TBTransaction (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    TransType   INTEGER DEFAULT 0,
    TDate       DATETIME,
    UpdateTime  DATETIME,
    CategoryID  INTEGER DEFAULT 0,
    AcctNo1     INTEGER DEFAULT 0,
    AcctNo2     INTEGER DEFAULT 0,
    AssetID1    INTEGER DEFAULT 0,
    AssetID2    INTEGER DEFAULT 0,
    Sum1        CURRENCY DEFAULT 0,
    Sum2        CURRENCY DEFAULT 0,
    Price       CURRENCY DEFAULT 0,
    PersonID    INTEGER DEFAULT 0,
    Description TEXT(100) COLLATE NOCASE,
    FIID        TEXT(50) COLLATE NOCASE,
    Commission  CURRENCY DEFAULT 0,
    Commission2 CURRENCY DEFAULT 0,
    TotalFee    CURRENCY DEFAULT 0,
    FiscalFee   CURRENCY DEFAULT 0,
    TransFee    CURRENCY DEFAULT 0,
    TackFee     CURRENCY DEFAULT 0,
    TransBID    INTEGER DEFAULT 0,
    ChargeMode  INTEGER DEFAULT 0,
    ItemID      INTEGER DEFAULT 0
);
CREATE INDEX TBTransaction_TDate ON TBTransaction(TDate);          -- period filters of every register and report
CREATE INDEX TBTransaction_TransType ON TBTransaction(TransType);  -- "TransType in (...)" lists, fee recomputation
CREATE INDEX TBTransaction_AcctNo1 ON TBTransaction(AcctNo1);      -- register lists by first account
CREATE INDEX TBTransaction_AcctNo2 ON TBTransaction(AcctNo2);      -- ... and by second account
CREATE INDEX TBTransaction_Acct1Date ON TBTransaction(AcctNo1, TDate, ID);  -- one account's register in date order
CREATE INDEX TBTransaction_Acct2Date ON TBTransaction(AcctNo2, TDate, ID);  -- ... from its second side
CREATE INDEX TBTransaction_Acct2Other ON TBTransaction(AcctNo2, TDate, ID) WHERE AcctNo1 IS NULL OR AcctNo1<>AcctNo2;  -- ... only rows whose first account is another (trades inside an account are on the first side)
CREATE INDEX TBTransaction_AssetDeal ON TBTransaction(AssetID1, TDate) WHERE TransType IN (13,14,16,17,29,30,32) AND Price>0;  -- an object's latest deal with a price, one seek (the values of holdings without a closing price)

CREATE TABLE TBStatement (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    TransID       INTEGER DEFAULT 0,
    AcctID        INTEGER DEFAULT 0,
    CategoryID    INTEGER DEFAULT 0,
    TransObjectID INTEGER DEFAULT 0,
    Amount        CURRENCY DEFAULT 0,
    Cost          CURRENCY DEFAULT 0,
    ESum          CURRENCY DEFAULT 0,
    TransDate     DATETIME,
    Description   TEXT(100) COLLATE NOCASE
);
CREATE INDEX TBStatement_TransID ON TBStatement(TransID);          -- lines of a transaction (load, save, delete)
CREATE INDEX TBStatement_AcctID ON TBStatement(AcctID, TransObjectID, TransDate);  -- balances and holdings per account
CREATE INDEX TBStatement_TransObjectID ON TBStatement(TransObjectID);  -- "object in use" tests, price purges
CREATE INDEX TBStatement_CategoryID ON TBStatement(CategoryID);    -- "category in use" test, category reports
CREATE INDEX TBStatement_TransDate ON TBStatement(TransDate);      -- statistics of a period
CREATE INDEX TBStatement_AcctDate ON TBStatement(AcctID, TransDate, TransID, TransObjectID, CategoryID, Amount);  -- an account's balance flow read from the index alone

-- A checkpoint of the lines' sums, so that an open reads it and only the lines it does not cover:
-- the lines with ID <= LastLineID dated up to LastDay whose transaction exists, summed per account,
-- person, object and kind of line (0 ordinary, 1 of a warrant given up (kind 65), 2 its category-23
-- line, 3 of a transaction without a kind) in ten-thousandths. Valid while MadeGen = Gen; the
-- triggers raise Gen whenever a covered line could change. LastLineID -1: no checkpoint yet.
CREATE TABLE IF NOT EXISTS TBBalanceMark (ID INTEGER PRIMARY KEY, Gen INTEGER DEFAULT 0,
    MadeGen INTEGER DEFAULT -1, LastLineID INTEGER DEFAULT -1, LastDay DATETIME DEFAULT 0);
INSERT OR IGNORE INTO TBBalanceMark (ID) VALUES (1);
CREATE TABLE IF NOT EXISTS TBBalanceSums (AcctID INTEGER, PersonID INTEGER, TransObjectID INTEGER,
    Kind INTEGER, Lines INTEGER, Amount INTEGER, Cost INTEGER);
CREATE TABLE IF NOT EXISTS TBBalanceCatSums (AcctID INTEGER, TransObjectID INTEGER, CategoryID INTEGER,
    Kind INTEGER, Lines INTEGER, NonZero INTEGER, Amount INTEGER);
CREATE TRIGGER IF NOT EXISTS TBBalanceMark_LineInsert AFTER INSERT ON TBStatement
    WHEN NEW.ID<=(SELECT LastLineID FROM TBBalanceMark WHERE ID=1)
    BEGIN UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1; END;
CREATE TRIGGER IF NOT EXISTS TBBalanceMark_LineUpdate AFTER UPDATE OF ID, TransID, AcctID, CategoryID,
    TransObjectID, Amount, Cost, TransDate ON TBStatement
    WHEN (OLD.ID IS NOT NEW.ID OR OLD.TransID IS NOT NEW.TransID OR OLD.AcctID IS NOT NEW.AcctID
    OR OLD.CategoryID IS NOT NEW.CategoryID OR OLD.TransObjectID IS NOT NEW.TransObjectID
    OR OLD.Amount IS NOT NEW.Amount OR OLD.Cost IS NOT NEW.Cost OR OLD.TransDate IS NOT NEW.TransDate)
    AND EXISTS (SELECT 1 FROM TBBalanceMark WHERE ID=1 AND ((OLD.ID<=LastLineID AND OLD.TransDate<=LastDay)
    OR (NEW.ID<=LastLineID AND NEW.TransDate<=LastDay)))
    BEGIN UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1; END;
CREATE TRIGGER IF NOT EXISTS TBBalanceMark_LineDelete AFTER DELETE ON TBStatement
    WHEN EXISTS (SELECT 1 FROM TBBalanceMark WHERE ID=1 AND OLD.ID<=LastLineID AND OLD.TransDate<=LastDay)
    BEGIN UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1; END;
CREATE TRIGGER IF NOT EXISTS TBBalanceMark_TransInsert AFTER INSERT ON TBTransaction
    WHEN EXISTS (SELECT 1 FROM TBBalanceMark AS m CROSS JOIN TBStatement AS s WHERE m.ID=1 AND m.LastLineID>=0 AND
    s.TransID=NEW.ID AND s.ID<=m.LastLineID AND s.TransDate<=m.LastDay)
    BEGIN UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1; END;
CREATE TRIGGER IF NOT EXISTS TBBalanceMark_TransUpdate AFTER UPDATE OF ID, PersonID, TransType ON TBTransaction
    WHEN (OLD.ID IS NOT NEW.ID OR OLD.PersonID IS NOT NEW.PersonID OR OLD.TransType IS NOT NEW.TransType)
    AND (EXISTS (SELECT 1 FROM TBBalanceMark AS m CROSS JOIN TBStatement AS s WHERE m.ID=1 AND m.LastLineID>=0 AND
    s.TransID=OLD.ID AND s.ID<=m.LastLineID AND s.TransDate<=m.LastDay) OR EXISTS (SELECT 1 FROM TBBalanceMark AS m
    CROSS JOIN TBStatement AS s WHERE m.ID=1 AND m.LastLineID>=0 AND s.TransID=NEW.ID AND s.ID<=m.LastLineID AND
    s.TransDate<=m.LastDay))
    BEGIN UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1; END;
CREATE TRIGGER IF NOT EXISTS TBBalanceMark_TransDelete AFTER DELETE ON TBTransaction
    WHEN EXISTS (SELECT 1 FROM TBBalanceMark AS m CROSS JOIN TBStatement AS s WHERE m.ID=1 AND m.LastLineID>=0 AND
    s.TransID=OLD.ID AND s.ID<=m.LastLineID AND s.TransDate<=m.LastDay)
    BEGIN UPDATE TBBalanceMark SET Gen=Gen+1 WHERE ID=1; END;

CREATE TABLE TBOldTransaction (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    TransType   INTEGER DEFAULT 0,
    TDate       DATETIME,
    UpdateTime  DATETIME,
    CategoryID  INTEGER DEFAULT 0,
    AcctNo1     INTEGER DEFAULT 0,
    AcctNo2     INTEGER DEFAULT 0,
    AssetID1    INTEGER DEFAULT 0,
    AssetID2    INTEGER DEFAULT 0,
    Sum1        CURRENCY DEFAULT 0,
    Sum2        CURRENCY DEFAULT 0,
    Price       CURRENCY DEFAULT 0,
    PersonID    INTEGER DEFAULT 0,
    Description TEXT(100) COLLATE NOCASE,
    FIID        TEXT(50) COLLATE NOCASE,
    Commission  CURRENCY DEFAULT 0,
    Commission2 CURRENCY DEFAULT 0,
    TotalFee    CURRENCY DEFAULT 0,
    FiscalFee   CURRENCY DEFAULT 0,
    TransFee    CURRENCY DEFAULT 0,
    TackFee     CURRENCY DEFAULT 0,
    TransBID    INTEGER DEFAULT 0,
    ChargeMode  INTEGER DEFAULT 0,
    ItemID      INTEGER DEFAULT 0
);

CREATE TABLE TBOldStatement (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    TransID       INTEGER DEFAULT 0,
    AcctID        INTEGER DEFAULT 0,
    CategoryID    INTEGER DEFAULT 0,
    TransObjectID INTEGER DEFAULT 0,
    Amount        CURRENCY DEFAULT 0,
    Cost          CURRENCY DEFAULT 0,
    ESum          CURRENCY DEFAULT 0,
    TransDate     DATETIME,
    Description   TEXT(100) COLLATE NOCASE
);
CREATE INDEX TBOldStatement_TransID ON TBOldStatement(TransID);
CREATE INDEX TBOldStatement_AcctID ON TBOldStatement(AcctID);

CREATE TABLE TBPlanTransaction (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    TransType   INTEGER DEFAULT 0,
    TDate       DATETIME,
    UpdateTime  DATETIME,
    CategoryID  INTEGER DEFAULT 0,
    AcctNo1     INTEGER DEFAULT 0,
    AcctNo2     INTEGER DEFAULT 0,
    AssetID1    INTEGER DEFAULT 0,
    AssetID2    INTEGER DEFAULT 0,
    Sum1        CURRENCY DEFAULT 0,
    Sum2        CURRENCY DEFAULT 0,
    Price       CURRENCY DEFAULT 0,
    PersonID    INTEGER DEFAULT 0,
    Description TEXT(100) COLLATE NOCASE,
    FIID        TEXT(50) COLLATE NOCASE,
    Commission  CURRENCY DEFAULT 0,
    Commission2 CURRENCY DEFAULT 0,
    TotalFee    CURRENCY DEFAULT 0,
    FiscalFee   CURRENCY DEFAULT 0,
    TransFee    CURRENCY DEFAULT 0,
    TackFee     CURRENCY DEFAULT 0,
    TransBID    INTEGER DEFAULT 0,
    ChargeMode  INTEGER DEFAULT 0,
    ItemID      INTEGER DEFAULT 0
);

CREATE TABLE TBPlanStatement (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    TransID       INTEGER DEFAULT 0,
    AcctID        INTEGER DEFAULT 0,
    CategoryID    INTEGER DEFAULT 0,
    TransObjectID INTEGER DEFAULT 0,
    Amount        CURRENCY DEFAULT 0,
    Cost          CURRENCY DEFAULT 0,
    ESum          CURRENCY DEFAULT 0,
    TransDate     DATETIME,
    Description   TEXT(100) COLLATE NOCASE
);
CREATE INDEX TBPlanStatement_TransID ON TBPlanStatement(TransID);

-- One row per subscription; links the steps of one share or fund subscription.
CREATE TABLE TBTransactionB (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    SavingRate CURRENCY DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------
-- Holdings objects and prices
-- ---------------------------------------------------------------------------------------------

-- ObjectTypeID: 1 currency, 2 household goods, 3 security, 4 open fund, 5 treasury bond, 6 gold.
CREATE TABLE TBStdTransObject (
    TransObjID   INTEGER PRIMARY KEY AUTOINCREMENT,
    ObjectTypeID INTEGER DEFAULT 0,
    ObjName      TEXT(100) COLLATE NOCASE
);
CREATE INDEX TBStdTransObject_Type ON TBStdTransObject(ObjectTypeID);

-- ID is read as the currency's code ("where ID=CurrType"), and a currency's code is its object ID:
-- a new row takes its TransObjID as ID. A separate counter would drift away from the object IDs
-- as soon as other objects are created, and those lookups would find the wrong currency.
CREATE TABLE TBCurrency (
    ID          INTEGER,
    TransObjID  INTEGER DEFAULT 0,
    RMBPrice    CURRENCY DEFAULT 0,
    ChineseName TEXT(20) COLLATE NOCASE,
    EnglishAbbr TEXT(6) COLLATE NOCASE,
    CashOrBill  INTEGER DEFAULT 0
);
CREATE INDEX TBCurrency_TransObjID ON TBCurrency(TransObjID);
CREATE INDEX TBCurrency_ID ON TBCurrency(ID);
CREATE TRIGGER TBCurrency_ID_From_Object AFTER INSERT ON TBCurrency WHEN NEW.ID IS NULL
BEGIN
    UPDATE TBCurrency SET ID = NEW.TransObjID WHERE rowid = NEW.rowid;
END;

-- Household-goods items; value and InitValue in the currency MessureObjID.
CREATE TABLE TBPracObj (
    TransObjID   INTEGER DEFAULT 0,
    PracName     TEXT(50) COLLATE NOCASE,
    Type         INTEGER DEFAULT 0,
    Description  TEXT(100) COLLATE NOCASE,
    value        CURRENCY DEFAULT 0,
    InitValue    CURRENCY DEFAULT 0,
    MessureObjID INTEGER DEFAULT 0
);
CREATE INDEX TBPracObj_TransObjID ON TBPracObj(TransObjID);

-- Categories of household goods (also the asset types of major-asset accounts).
CREATE TABLE TBPracType (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    TypeName TEXT(20) COLLATE NOCASE
);

CREATE TABLE TBSecurities (
    TransObjID INTEGER DEFAULT 0,
    SecuName   TEXT(20) COLLATE NOCASE,
    SecuCode   TEXT(8) COLLATE NOCASE,
    SecuType   INTEGER DEFAULT 0,
    CurrType   INTEGER DEFAULT 0,
    IsOptional INTEGER DEFAULT 0
);
CREATE INDEX TBSecurities_TransObjID ON TBSecurities(TransObjID);
CREATE INDEX TBSecurities_SecuCode ON TBSecurities(SecuCode);      -- joins with the public price table by code

CREATE TABLE TBOpenFund (
    TransObjID INTEGER DEFAULT 0,
    FullName   TEXT(50) COLLATE NOCASE,
    ShortName  TEXT(20) COLLATE NOCASE,
    SGRate     DOUBLE DEFAULT 0,
    SHRate     DOUBLE DEFAULT 0,
    Code       TEXT(10) COLLATE NOCASE,
    CurrType   INTEGER DEFAULT 0,
    IsOptional INTEGER DEFAULT 0
);
CREATE INDEX TBOpenFund_TransObjID ON TBOpenFund(TransObjID);
CREATE INDEX TBOpenFund_Code ON TBOpenFund(Code);

-- Treasury bonds outside the exchanges.
CREATE TABLE TBDebtObject (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    TransObjID INTEGER DEFAULT 0,
    DebtName   TEXT(50) COLLATE NOCASE,
    PubDate    DATETIME,
    EndDate    DATETIME,
    Rate       DOUBLE DEFAULT 0,
    PayDate1   DATETIME,
    PayCost1   CURRENCY DEFAULT 0,
    PayDate2   DATETIME,
    PayCost2   CURRENCY DEFAULT 0,
    PayType    INTEGER DEFAULT 0,
    ParValue   CURRENCY DEFAULT 0,
    TaxFlag    INTEGER DEFAULT 0,
    CurrType   INTEGER DEFAULT 0
);
CREATE INDEX TBDebtObject_TransObjID ON TBDebtObject(TransObjID);

-- Latest price of each object (of each currency pair): ObjectQuant units of ObjectID are worth
-- MessureQuant units of MessureObjectID on PriceDate.
CREATE TABLE TBStdPrice (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    PriceDate       DATETIME,
    ObjectID        INTEGER DEFAULT 0,
    MessureObjectID INTEGER DEFAULT 0,
    ObjectQuant     CURRENCY DEFAULT 0,
    MessureQuant    CURRENCY DEFAULT 0
);
CREATE INDEX TBStdPrice_Object ON TBStdPrice(ObjectID, PriceDate);  -- "max(PriceDate) ... where ObjectID=", cache load

-- ---------------------------------------------------------------------------------------------
-- Reports, budgets, reminders, goals, plans, diary
-- ---------------------------------------------------------------------------------------------

-- Scratch space of the budget comparison: one row per period section.
CREATE TABLE TBSectIndex (
    SectY INTEGER DEFAULT 0,
    SectQ INTEGER DEFAULT 0,
    SectM INTEGER DEFAULT 0
);

-- BudgetWay: months per budget period (1, 3 or 12).
CREATE TABLE TBBudget (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Name        TEXT(50) COLLATE NOCASE,
    Description TEXT(50) COLLATE NOCASE,
    CurrTypeID  INTEGER DEFAULT 0,
    BeginDate   DATETIME,
    EndDate     DATETIME,
    BudgetWay   INTEGER DEFAULT 0
);

CREATE TABLE TBBudgetItem (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    BudgetID   INTEGER DEFAULT 0,
    categoryID INTEGER DEFAULT 0,
    Sum1       CURRENCY DEFAULT 0,
    Sum2       CURRENCY DEFAULT 0,
    Sum3       CURRENCY DEFAULT 0,
    Sum4       CURRENCY DEFAULT 0,
    Sum5       CURRENCY DEFAULT 0,
    Sum6       CURRENCY DEFAULT 0,
    Sum7       CURRENCY DEFAULT 0,
    Sum8       CURRENCY DEFAULT 0,
    Sum9       CURRENCY DEFAULT 0,
    Sum10      CURRENCY DEFAULT 0,
    Sum11      CURRENCY DEFAULT 0,
    Sum12      CURRENCY DEFAULT 0
);
CREATE INDEX TBBudgetItem_Budget ON TBBudgetItem(BudgetID, categoryID);  -- a budget's line of a category

-- Reminder switches: one row per reminder kind (1 to 5).
CREATE TABLE TBRemindTypeSet (
    id       INTEGER DEFAULT 0,
    IsRemind YESNO DEFAULT 0
);

CREATE TABLE TBRemindSetting (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    RemindType INTEGER DEFAULT 0,
    ObjectID   INTEGER DEFAULT 0,
    MinValue   CURRENCY DEFAULT 0,
    MaxValue   CURRENCY DEFAULT 0
);

CREATE TABLE TBGoalSetting (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    BeginDate DATETIME,
    EndDate   DATETIME,
    GoalValue CURRENCY DEFAULT 0,
    GoalType  INTEGER DEFAULT 0,
    Name      TEXT(100) COLLATE NOCASE
);

CREATE TABLE TBGoalAcctRelation (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    GoalID INTEGER DEFAULT 0,
    AcctID INTEGER DEFAULT 0
);

-- Plans. Cyc: 0 once, 1 month, 2 day, 3 year, 4 week. Type: 2 reminder, 3 planned transaction.
CREATE TABLE TBSchedule (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    AcctID       INTEGER DEFAULT 0,
    Describe     TEXT(255) COLLATE NOCASE,
    Begindate    DATETIME,
    Cyc          INTEGER DEFAULT 0,
    Frequency    INTEGER DEFAULT 0,
    Type         INTEGER DEFAULT 0,
    RepeatTimes  INTEGER DEFAULT 0,
    AheadDays    INTEGER DEFAULT 0,
    PlanTransId  INTEGER DEFAULT 0,
    AutoExecute  YESNO DEFAULT 0,
    ExcutedTimes INTEGER DEFAULT 0,
    Endflag      YESNO DEFAULT 0,
    LastDate     DATETIME
);
CREATE INDEX TBSchedule_AcctID ON TBSchedule(AcctID);

CREATE TABLE TBDiary (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Content TEXT COLLATE NOCASE,
    TheDate DATETIME
);
CREATE INDEX TBDiary_TheDate ON TBDiary(TheDate);    -- the calendar reads one note per date

-- =============================================================================================
-- Rows of a new book
-- =============================================================================================

-- Book settings. Row 0: the version; NameValue holds the version before the last step and must
-- not contain "4." (that would pin the version to an old 4.x text). Row 2 carries no password.
INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES
    (0, '5.13', '5.13'),
    (1, '1', ''),
    (2, '', ''),
    (3, '', ''),
    (4, '', ''),
    (5, '', ''),
    (6, '', '10');

-- Transaction kinds 0 to 69.
INSERT INTO TBTransType (ID, Name) VALUES
    (0, '资金开户/余额调整'),
    (1, '收入'),
    (2, '支出'),
    (3, '分拆收支'),
    (4, '资金转账'),
    (5, '外汇交易'),
    (6, '货币兑换'),
    (7, '对账'),
    (8, '存款'),
    (9, '取款'),
    (10, '定期到期'),
    (11, '划入证券'),
    (12, '划出证券'),
    (13, '买入证券'),
    (14, '卖出证券'),
    (15, '送股'),
    (16, '配股'),
    (17, '买新股'),
    (18, '证券利息红利'),
    (19, '证券到期'),
    (20, '国债划入'),
    (21, '国债划出'),
    (22, '国债买入'),
    (23, '国债卖出'),
    (24, '国债到期'),
    (25, '国债提前兑取'),
    (26, '国债利息'),
    (27, '基金划入'),
    (28, '基金划出'),
    (29, '基金申购'),
    (30, '基金赎回'),
    (31, '基金现金分红'),
    (32, '分红再投资'),
    (33, '借出款项'),
    (34, '借入款项'),
    (35, '付款'),
    (36, '收款'),
    (37, '分期还款'),
    (38, '分期收款'),
    (39, '家居物品购买'),
    (40, '家居物品卖出'),
    (41, '家居物品清点'),
    (42, '资产投资'),
    (43, '资产变现'),
    (44, '资产增值'),
    (45, '资产贬值'),
    (46, '保险缴费'),
    (47, '退保'),
    (48, '领取保费'),
    (49, '保险价值增加'),
    (50, '保险价值减少'),
    (51, '坏账'),
    (52, '其它费用或利息'),
    (53, '黄金划入'),
    (54, '黄金划出'),
    (55, '黄金买入'),
    (56, '黄金卖出'),
    (57, '实物租赁'),
    (58, '银行理财产品赎回'),
    (59, '银行理财产品到期'),
    (60, '基金认购'),
    (61, '新股申购'),
    (62, '认购中签'),
    (63, '申购中签'),
    (64, '行权'),
    (65, '不行权'),
    (66, '认购返款'),
    (67, '申购返款'),
    (68, '认购利息'),
    (69, '基金拆分');

-- Account kinds 1 to 15.
INSERT INTO TBAcctType (ID, Name) VALUES
    (1, '现金'),
    (2, '活期'),
    (3, '信用卡'),
    (4, '个人支票'),
    (5, '定期'),
    (6, '借贷款'),
    (7, '重大资产'),
    (8, '股票'),
    (9, '国债'),
    (10, '基金'),
    (11, '家居物品'),
    (12, '外汇'),
    (13, '保险'),
    (14, '黄金'),
    (15, '银行理财产品');

-- System categories (IDs below 100). CType: 1 income, 2 expense, 3 investment, 4 other.
-- The two loan-interest categories are shown (HideFlag 0) and serve in budgets.
INSERT INTO TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) VALUES
    (3,  0, '利息',             1, 0, 0, '系统预置类目，不能修改删除', 1),
    (6,  0, '对账收入',         1, 0, 0, '系统预置类目，不能修改删除', 1),
    (7,  0, '对账支出',         2, 0, 0, '系统预置类目，不能修改删除', 1),
    (20, 0, '证券买卖',         3, 0, 0, '系统预置类目，不能修改删除', 1),
    (22, 0, '投资收益',         3, 0, 0, '系统预置类目，不能修改删除', 1),
    (23, 0, '投资损失',         3, 0, 0, '系统预置类目，不能修改删除', 1),
    (24, 0, '分红派息',         3, 0, 0, '系统预置类目，不能修改删除', 1),
    (25, 0, '投资费用',         3, 0, 0, '系统预置类目，不能修改删除', 1),
    (30, 0, '物品购入',         4, 0, 0, '系统预置类目，不能修改删除', 1),
    (31, 0, '物品售出',         4, 0, 0, '系统预置类目，不能修改删除', 1),
    (40, 0, '资产投资变现',     4, 0, 0, '系统预置类目，不能修改删除', 1),
    (42, 0, '资产收益',         1, 0, 0, '系统预置类目，不能修改删除', 1),
    (43, 0, '资产损失',         2, 0, 0, '系统预置类目，不能修改删除', 1),
    (50, 0, '本金',             4, 0, 0, '系统预置类目，不能修改删除', 1),
    (52, 0, '利息收入',         1, 0, 0, '系统预置类目，不能修改删除', 0),
    (53, 0, '利息支出',         2, 0, 0, '系统预置类目，不能修改删除', 0),
    (60, 0, '保险缴费',         2, 0, 0, '系统预置类目，不能修改删除', 1),
    (61, 0, '保险理赔',         1, 0, 0, '系统预置类目，不能修改删除', 1),
    (70, 0, '新股申购',         3, 0, 0, '系统预置类目，不能修改删除', 1),
    (71, 0, '新股申购准备',     3, 0, 0, '系统预置类目，不能修改删除', 1),
    (72, 0, '新股申购成功',     3, 0, 0, '系统预置类目，不能修改删除', 1),
    (73, 0, '新股申购资金返款', 3, 0, 0, '系统预置类目，不能修改删除', 1),
    (75, 0, '基金认购',         3, 0, 0, '系统预置类目，不能修改删除', 1),
    (76, 0, '基金认购准备',     3, 0, 0, '系统预置类目，不能修改删除', 1),
    (77, 0, '基金认购成功',     3, 0, 0, '系统预置类目，不能修改删除', 1),
    (78, 0, '基金认购资金返款', 3, 0, 0, '系统预置类目，不能修改删除', 1),
    (79, 0, '基金认购资金利息', 3, 0, 0, '系统预置类目，不能修改删除', 1),
    (80, 0, '行权',             3, 0, 0, '系统预置类目，不能修改删除', 1),
    (81, 0, '放弃行权',         3, 0, 0, '系统预置类目，不能修改删除', 1);

-- Ordinary categories from 100: a two-level tree; Freq orders siblings (highest first).
INSERT INTO TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) VALUES
    (100, 0,   '职业收入',   1, 20, 0, '', 0),
    (101, 100, '工资收入',   1, 4,  0, '', 0),
    (102, 100, '奖金收入',   1, 3,  0, '', 0),
    (103, 100, '加班收入',   1, 2,  0, '', 0),
    (104, 100, '兼职收入',   1, 1,  0, '', 0),
    (105, 0,   '其他收入',   1, 10, 0, '', 0),
    (106, 105, '礼金收入',   1, 4,  0, '', 0),
    (107, 105, '经营所得',   1, 3,  0, '', 0),
    (108, 105, '中奖收入',   1, 2,  0, '', 0),
    (109, 105, '意外来钱',   1, 1,  0, '', 0),

    (110, 0,   '食品酒水',   2, 100, 0, '', 0),
    (111, 110, '早午晚餐',   2, 3,  0, '', 0),
    (112, 110, '水果零食',   2, 2,  0, '', 0),
    (113, 110, '烟酒茶',     2, 1,  0, '', 0),
    (114, 0,   '居家物业',   2, 90, 0, '', 0),
    (115, 114, '日常用品',   2, 5,  0, '', 0),
    (116, 114, '水电煤气',   2, 4,  0, '', 0),
    (117, 114, '房租',       2, 3,  0, '', 0),
    (118, 114, '物业管理',   2, 2,  0, '', 0),
    (119, 114, '维修保养',   2, 1,  0, '', 0),
    (120, 0,   '行车交通',   2, 80, 0, '', 0),
    (121, 120, '公共交通',   2, 3,  0, '', 0),
    (122, 120, '打车租车',   2, 2,  0, '', 0),
    (123, 120, '私家车费用', 2, 1,  0, '', 0),
    (124, 0,   '交流通讯',   2, 70, 0, '', 0),
    (125, 124, '手机费',     2, 3,  0, '', 0),
    (126, 124, '上网费',     2, 2,  0, '', 0),
    (127, 124, '邮寄费',     2, 1,  0, '', 0),
    (128, 0,   '衣服饰品',   2, 60, 0, '', 0),
    (129, 128, '衣服裤子',   2, 3,  0, '', 0),
    (130, 128, '鞋帽包包',   2, 2,  0, '', 0),
    (131, 128, '化妆饰品',   2, 1,  0, '', 0),
    (132, 0,   '休闲娱乐',   2, 50, 0, '', 0),
    (133, 132, '运动健身',   2, 3,  0, '', 0),
    (134, 132, '聚会娱乐',   2, 2,  0, '', 0),
    (135, 132, '旅游度假',   2, 1,  0, '', 0),
    (136, 0,   '学习进修',   2, 40, 0, '', 0),
    (137, 136, '书报杂志',   2, 2,  0, '', 0),
    (138, 136, '培训进修',   2, 1,  0, '', 0),
    (139, 0,   '人情往来',   2, 30, 0, '', 0),
    (140, 139, '送礼请客',   2, 3,  0, '', 0),
    (141, 139, '孝敬长辈',   2, 2,  0, '', 0),
    (142, 139, '慈善捐助',   2, 1,  0, '', 0),
    (143, 0,   '医疗保健',   2, 20, 0, '', 0),
    (144, 143, '药品费',     2, 3,  0, '', 0),
    (145, 143, '治疗费',     2, 2,  0, '', 0),
    (146, 143, '保健费',     2, 1,  0, '', 0),
    (147, 0,   '其他杂项',   2, 10, 0, '', 0),
    (148, 147, '其他支出',   2, 2,  0, '', 0),
    (149, 147, '意外丢失',   2, 1,  0, '', 0);

-- Currencies. A currency's code is its object ID; 1 is the base currency and the reference of
-- every exchange rate. ObjName is the Chinese name, the character 4 and the abbreviation.
INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES
    (1,  1, '人民币' || char(4) || 'RMB'),
    (2,  1, '美元' || char(4) || 'USD'),
    (3,  1, '港元' || char(4) || 'HKD'),
    (4,  1, '欧元' || char(4) || 'EUR'),
    (5,  1, '日元' || char(4) || 'JPY'),
    (6,  1, '英镑' || char(4) || 'GBP'),
    (7,  1, '加拿大元' || char(4) || 'CAD'),
    (8,  1, '瑞士法郎' || char(4) || 'CHF'),
    (9,  1, '澳大利亚元' || char(4) || 'AUD'),
    (10, 6, '标准黄金');

INSERT INTO TBCurrency (TransObjID, RMBPrice, ChineseName, EnglishAbbr, CashOrBill) VALUES
    (1, 1,      '人民币',     'RMB', 0),
    (2, 7.1,    '美元',       'USD', 0),
    (3, 0.91,   '港元',       'HKD', 0),
    (4, 8.3,    '欧元',       'EUR', 0),
    (5, 0.048,  '日元',       'JPY', 0),
    (6, 9.6,    '英镑',       'GBP', 0),
    (7, 5.2,    '加拿大元',   'CAD', 0),
    (8, 8.9,    '瑞士法郎',   'CHF', 0),
    (9, 4.7,    '澳大利亚元', 'AUD', 0);

-- Exchange rates into currency object 1, under the fixed date 2003-01-01 (day 37622).
INSERT INTO TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) VALUES
    (37622, 2, 1, 1, 7.1),
    (37622, 3, 1, 1, 0.91),
    (37622, 4, 1, 1, 8.3),
    (37622, 5, 1, 1, 0.048),
    (37622, 6, 1, 1, 9.6),
    (37622, 7, 1, 1, 5.2),
    (37622, 8, 1, 1, 8.9),
    (37622, 9, 1, 1, 4.7);

-- Categories of household goods.
INSERT INTO TBPracType (ID, TypeName) VALUES
    (1, '家用电器'),
    (2, '家具家私'),
    (3, '数码产品'),
    (4, '交通工具'),
    (5, '收藏品'),
    (6, '其他物品');

-- Institutions: the banks a family deals with. Icon numbers 1, 2 and 4 are those by which the
-- online-banking plug-ins 1, 2 and 4 find their bank.
INSERT INTO TBPerson (Name, Type, Address, Connect, Sex, Icon) VALUES
    ('中国工商银行', 2, '', '95588', 0, 4),
    ('招商银行',     2, '', '95555', 0, 2),
    ('中国建设银行', 2, '', '95533', 0, 1),
    ('中国银行',     2, '', '95566', 0, 3),
    ('中国农业银行', 2, '', '95599', 0, 6),
    ('交通银行',     2, '', '95559', 0, 7);

-- Reminder switches of the kinds 1 to 5 (account balance, credit-card overdraft, security price,
-- fund price, budget): on in a new book; they only act once the user sets limits.
INSERT INTO TBRemindTypeSet (id, IsRemind) VALUES
    (1, -1),
    (2, -1),
    (3, -1),
    (4, -1),
    (5, -1);

COMMIT;
