-- Shared public database "lslink.mdb": trading fees, security and fund price history, deposit
-- rates. Every open book attaches it, so one download serves every book. Storage conventions:
-- see README.md.

BEGIN;

-- Public trading-fee schedule, one row per fee type 1 to 10 (rates are fractions of the traded
-- amount; ZDYJ, GHF, FJF and JSFSX are money). An account's own schedule lives in the book's
-- TBAcctTransFee with the same columns.
CREATE TABLE TbTransFee (
    Type  INTEGER DEFAULT 0,
    YJFL  DOUBLE DEFAULT 0,
    YHSL  DOUBLE DEFAULT 0,
    JSFL  DOUBLE DEFAULT 0,
    JYGF  DOUBLE DEFAULT 0,
    ZDYJ  DOUBLE DEFAULT 0,
    GHF   DOUBLE DEFAULT 0,
    FJF   DOUBLE DEFAULT 0,
    JSFSX DOUBLE DEFAULT 0
);

-- Closing prices of securities (ObjType 3) and net values of funds (4): Price is the value of
-- ObjectQuant units in the currency CurrType. One row per code, type and date.
CREATE TABLE TBSecuPrice (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    SecuCode    TEXT(10) COLLATE NOCASE,
    Pricedate   DATETIME,
    Price       CURRENCY DEFAULT 0,
    ObjectQuant CURRENCY DEFAULT 0,
    CurrType    INTEGER DEFAULT 0,
    ObjType     INTEGER DEFAULT 0
);
-- Lookups by code, type and date (price of a day, latest price per code, purges by date).
CREATE INDEX TBSecuPrice_Code ON TBSecuPrice(SecuCode, ObjType, Pricedate);
CREATE INDEX TBSecuPrice_Date ON TBSecuPrice(Pricedate);

-- Deposit rates: ARate is the annual rate as a fraction x 1,000,000 (2.25 % is 22500);
-- DepoTime is the term in months (0 for kinds without a term). One row per
-- (CurrType, DepoType, DepoTime).
CREATE TABLE HbRate (
    CurrType INTEGER DEFAULT 0,
    DepoType INTEGER DEFAULT 0,
    DepoTime INTEGER DEFAULT 0,
    ARate    INTEGER DEFAULT 0
);
CREATE INDEX HbRate_Key ON HbRate(CurrType, DepoType, DepoTime);

-- Fee types: 1 Shanghai A shares, 2 Shanghai funds (ETF/LOF), 3 Shanghai closed-end funds,
-- 4 Shanghai bonds, 5 Shenzhen A shares, 6 Shenzhen funds (ETF/LOF), 7 Shenzhen closed-end
-- funds, 8 Shenzhen bonds, 9 Shanghai B shares (USD), 10 Shenzhen B shares (HKD).
-- Shares: commission 0.03 % with a minimum of 5, stamp duty 0.05 %, exchange and regulator fees
-- 0.00541 %, transfer fee 0.001 % of the amount (kept as a settlement rate). Funds and bonds pay no
-- stamp duty. B shares: settlement 0.05 % capped at 500 of the trading currency.
INSERT INTO TbTransFee (Type, YJFL, YHSL, JSFL, JYGF, ZDYJ, GHF, FJF, JSFSX) VALUES
    (1,  0.0003, 0.0005, 0.00001, 0.0000541, 5, 0, 0, 0),
    (2,  0.0003, 0,      0,       0.0000487, 5, 0, 0, 0),
    (3,  0.0003, 0,      0,       0.0000487, 5, 0, 0, 0),
    (4,  0.0002, 0,      0,       0.000001,  1, 0, 0, 0),
    (5,  0.0003, 0.0005, 0.00001, 0.0000541, 5, 0, 0, 0),
    (6,  0.0003, 0,      0,       0.0000487, 5, 0, 0, 0),
    (7,  0.0003, 0,      0,       0.0000487, 5, 0, 0, 0),
    (8,  0.0002, 0,      0,       0.000001,  1, 0, 0, 0),
    (9,  0.0003, 0.0005, 0.0005,  0.0000341, 1, 0, 0, 500),
    (10, 0.0003, 0.0005, 0.0005,  0.0000341, 5, 0, 0, 500);

-- Deposit rates of the large state banks (RMB, and US and Hong Kong dollars), as listed in 2025.
-- DepoType: 2 current, 40 lump sum in and out, 20 monthly deposits, 50 interest drawn,
-- 30 monthly withdrawals, 10 fixed or demand, 25 education savings, 60/61 one-day/seven-day
-- notice deposits. The rate download replaces them.
INSERT INTO HbRate (CurrType, DepoType, DepoTime, ARate) VALUES
    (1, 2,  0,  500),
    (1, 40, 3,  6500),
    (1, 40, 6,  8500),
    (1, 40, 12, 9500),
    (1, 40, 24, 10500),
    (1, 40, 36, 12500),
    (1, 40, 60, 13000),
    (1, 20, 12, 6500),
    (1, 20, 36, 8500),
    (1, 20, 60, 8500),
    (1, 50, 12, 6500),
    (1, 50, 36, 8500),
    (1, 50, 60, 8500),
    (1, 30, 12, 6500),
    (1, 30, 36, 8500),
    (1, 30, 60, 8500),
    (1, 10, 0,  500),
    (1, 10, 3,  3900),
    (1, 10, 6,  5100),
    (1, 10, 12, 5700),
    (1, 60, 0,  1000),
    (1, 61, 0,  4500),
    (1, 25, 12, 9500),
    (1, 25, 36, 12500),
    (1, 25, 72, 13000),
    (2, 2,  0,  500),
    (2, 40, 1,  2000),
    (2, 40, 3,  3000),
    (2, 40, 6,  5000),
    (2, 40, 12, 7500),
    (2, 40, 24, 7500),
    (2, 61, 0,  500),
    (3, 2,  0,  100),
    (3, 40, 1,  1000),
    (3, 40, 3,  2000),
    (3, 40, 6,  3000),
    (3, 40, 12, 4000),
    (3, 40, 24, 4000),
    (3, 61, 0,  500);

COMMIT;
