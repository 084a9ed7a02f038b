/*
 * Supplies XML fragments from which a caller builds import documents; none of them is a complete
 * document. Accounts() goes inside ACCTLIST, References() goes directly under the root, and each
 * entry of Records goes inside a TRANS of its own. The three parts are tied together only by the
 * names and codes written in their attributes, so a record makes sense only beside the account and
 * the object it names. A changed name must therefore be changed in all the parts that use it.
 * Nothing is computed or kept between calls, so the parts can be taken in any order.
 */
#pragma once
// A document of every account kind and, record by record, every transaction kind the importer
// reads, each naming accounts and objects that exist only in the document.
#include <QString>

namespace everykind {

// One ACCOUNT of each kind 1 to 15 (children of ACCTLIST); the current account is a member of the
// group "甲一卡通", which only some documents define.
inline QString Accounts()
{
    // The text is a run of sibling elements with no common parent, so it does not parse as XML by
    // itself. The stock, bond, fund and gold accounts (kinds 8, 9, 10 and 14) name 甲活期 in CACCT,
    // and that account stands earlier in the list, as kind 2. Keep it there under the same name,
    // since most of the records move their money through it too. Kinds 3 and 4 are named by no
    // record, so they test only the reading of accounts. The kind 4 account is the one with
    // HIDEFLAG set.
    return QStringLiteral(
        "<ACCOUNT NAME=\"甲现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"甲活期\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\" DESCRIPTION=\"工资\"><ACCTGROUP NAME=\"甲一卡通\"/>"
        "<ACCTDETAIL ACCTNO=\"A001\" CARDNO=\"C001\" CLIENTNO=\"K01\" RATE=\"0.35\" CONTACT=\"赵\" TELE=\"95588\" NOTE=\"备注\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲信用卡\" TYPE=\"3\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ACCTDETAIL CARDNO=\"4367\"/>"
        "<CREDITCARDACCT LIMITED=\"20000\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲支票\" TYPE=\"4\" CURRNAME=\"人民币\" CURRTYPE=\"0\" HIDEFLAG=\"True\"><ACCTDETAIL ACCTNO=\"Z1\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲定期\" TYPE=\"5\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEPOSITEACCT BEGINDATE=\"2024-1-1\" TERM=\"12\" "
        "INITSUM=\"1000\" YRATE=\"2\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲借贷\" TYPE=\"6\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><DEBTACCT BEGINDATE=\"2024-1-1\" PAYFREQ=\"1\" "
        "PAYMODE=\"0\" TIMES=\"12\" CORPUSSUM=\"1200\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲资产\" TYPE=\"7\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><ASSETACCT NAME=\"车\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲股票\" TYPE=\"8\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"><SECUACCT TYPE=\"1\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲国债\" TYPE=\"9\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"/>"
        "<ACCOUNT NAME=\"甲基金\" TYPE=\"10\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"/>"
        "<ACCOUNT NAME=\"甲物品\" TYPE=\"11\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"甲外汇\" TYPE=\"12\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/>"
        "<ACCOUNT NAME=\"甲保险\" TYPE=\"13\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><INSUREACCT TYPE=\"1\" BEGINDATE=\"2024-1-1\"/></ACCOUNT>"
        "<ACCOUNT NAME=\"甲黄金\" TYPE=\"14\" CURRNAME=\"人民币\" CURRTYPE=\"0\" CACCT=\"甲活期\"/>"
        "<ACCOUNT NAME=\"甲理财\" TYPE=\"15\" CURRNAME=\"人民币\" CURRTYPE=\"0\"><MONEYACCT BEGINDATE=\"2024-1-1\" TERM=\"6\" "
        "INITSUM=\"1000\" YRATE=\"3\"/></ACCOUNT>");
}

// The currencies, securities, funds, bonds and goods the records name (sections of the root).
inline QString References()
{
    // Records refer to these objects by different attributes: securities by CODE (600001 the
    // share, 580001 the warrant), the fund by SHORTNAME, and the bond and the goods by NAME. Some
    // names differ from an account's by a single character: 甲基 is the fund and 甲基金 the account
    // that holds it, while 甲国债券 is the bond and 甲国债 its account. The dollar's RMBPRICE of 7 agrees
    // with the exchange in record 5, where 70 goes out and 10 comes in at a price of 7.
    return QStringLiteral(
        "<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/>"
        "<CURRENCY CNNAME=\"美元\" CASHORBILL=\"0\" ENABBR=\"USD\" RMBPRICE=\"7\"/></CURRENCYS>"
        "<SECURITIES><SECURITY CODE=\"600001\" NAME=\"甲股\" TYPE=\"1\"/><SECURITY CODE=\"580001\" NAME=\"甲权证\" TYPE=\"2\"/></SECURITIES>"
        "<OPENFUNDS><OPENFUND FULLNAME=\"甲基金全称\" SHORTNAME=\"甲基\" CODE=\"100001\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></OPENFUNDS>"
        "<DEBTOBJECTS><DEBTOBJECT NAME=\"甲国债券\" PARVALUE=\"100\" CURRNAME=\"人民币\" CURRTYPE=\"0\"/></DEBTOBJECTS>"
        "<PRACS><PRAC NAME=\"甲电视\" TYPE=\"家电\" CURRNAME=\"人民币\" CURRTYPE=\"0\" PRICE=\"100\"/></PRACS>");
}

// Only an int and a pointer to a string literal, so the table below can be constexpr and nothing
// has to be freed. The entries are filled by position, so the order of the two members must stay
// as it is.
struct TRecord
{
    // The transaction kind, which is not the position in the table. Kinds 62, 63 and 66 to 68 have
    // no entry, so Records[62] holds kind 64 and the last entry, kind 69, is at index 64. Look
    // entries up by this field. The element cannot stand in for it either, because several kinds
    // share one: DEBTWITHDRAW serves 35 to 38, and INCEXP serves both 1 and 2.
    int kind;
    // Narrow text with Chinese characters in it, unlike the QString that the two functions return,
    // so it has to be decoded when it is joined to them. XML names are case-sensitive, so mixed
    // spellings such as FUNDOrderBuy, InvestAcctName and GOIDIN must stay exactly as they are.
    const char *element; // the kind element of a TRANS
};

// Within a group, the records that bring a holding in come before those that draw on it. The goods
// show this: 39 buys 2, 40 sells 1, and 41 then counts the 1 that is left. Trades carry a CASHSUM
// equal to price times quantity, as in 13 (10 x 100 = 1000) and 14 (11 x 50 = 550), so change the
// three together. Where two kinds share an element, the sign of the amount may differ: INCEXP has
// 10 for kind 1 and -10 for kind 2, and DEBTLEND has -100 for 33 and 100 for 34.
inline constexpr TRecord Records[] = {
        {0, "<CASHADJUST ACCTNAME=\"甲现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" QUANTITY=\"5\" INCDEC=\"1\"/>"},
        {1, "<INCEXP ACCTNAME=\"甲现金\" CATEGORY=\"意外来钱\" AMOUNT=\"10\"/>"},
        {2, "<INCEXP ACCTNAME=\"甲现金\" CATEGORY=\"早午晚餐\" AMOUNT=\"-10\"/>"},
        {3, "<SPLIT ACCT=\"甲现金\"><INCEXP CATEGORY=\"早午晚餐\" AMOUNT=\"-3\"/><INCEXP CATEGORY=\"房租\" AMOUNT=\"-4\"/></SPLIT>"},
        {4, "<CASHXFER OUTACCT=\"甲活期\" INACCT=\"甲现金\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"20\"/>"},
        {5, "<CURREXCHANGE ACCTNAME=\"甲外汇\" OUTCURRNAME=\"人民币\" OUTCURRTYPE=\"0\" INCURRNAME=\"美元\" INCURRTYPE=\"0\" PRICE=\"7\" "
            "OUTQUAN=\"70\" INQUAN=\"10\"/>"},
        {6, "<CURRCHGXFER OUTACCT=\"甲活期\" INACCT=\"甲外汇\" PRICE=\"1\" OUTAMOUNT=\"10\" INAMOUNT=\"10\"/>"},
        {7, "<RECONCILE ACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" NEWBALA=\"500\"/>"},
        {8, "<LZCASHDEP INACCTNAME=\"甲定期\" OUTACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"100\"/>"},
        {9, "<CASHWITHDRAW FIXEDACCTNAME=\"甲定期\" CASHINACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"50\" INTEREST=\"1\"/>"},
        {10, "<FIXDEPMATURE FIXEDACCTNAME=\"甲定期\" CASHINACCTNAME=\"甲活期\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"50\" INTEREST=\"1\"/>"},
        {11, "<STOCKIN ACCTNAME=\"甲股票\" BONDNAME=\"600001\" QUANTITY=\"100\" COST=\"900\"/>"},
        {12, "<STOCKOUT ACCTNAME=\"甲股票\" BONDNAME=\"600001\" QUANTITY=\"10\"/>"},
        {13, "<STOCKBUY INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"10\" QUANTITY=\"100\" CASHSUM=\"1000\"/>"},
        {14, "<STOCKSELL INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"11\" QUANTITY=\"50\" CASHSUM=\"550\"/>"},
        {15, "<STOCKDIVID ACCTNAME=\"甲股票\" BONDNAME=\"600001\" QUANTITY=\"10\"/>"},
        {16, "<STOCKQUOTA INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"5\" QUANTITY=\"10\" CASHSUM=\"50\"/>"},
        {17, "<STOCKBUYNEW INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"5\" QUANTITY=\"10\" CASHSUM=\"50\"/>"},
        {18, "<STOCKINTEREST INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" INTERSUM=\"8\"/>"},
        {19, "<STOCKBONDMATURE INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"10\" QUANTITY=\"10\" CASHSUM=\"100\"/>"},
        {20, "<NMARKETBONDIN ACCTNAME=\"甲国债\" BONDNAME=\"甲国债券\" QUANTITY=\"10\" COST=\"1000\"/>"},
        {21, "<NMARKETBONDOUT ACCTNAME=\"甲国债\" BONDNAME=\"甲国债券\" QUANTITY=\"1\"/>"},
        {22, "<NMARKETBONDBUY INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"5\" CASHSUM=\"500\"/>"},
        {23, "<NMARKETBONDSELL INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"1\" CASHSUM=\"100\"/>"},
        {24, "<NMARKETBONDMATURE INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"1\" CASHSUM=\"100\"/>"},
        {25, "<NMARKETBONDCASHAHEAD INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" PRICE=\"100\" QUANTITY=\"1\" CASHSUM=\"100\"/>"},
        {26, "<NMARKETBONDINTEREST INVESTACCTNAME=\"甲国债\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲国债券\" INTERSUM=\"3\"/>"},
        {27, "<FUNDIN ACCTNAME=\"甲基金\" BONDNAME=\"甲基\" QUANTITY=\"100\" COST=\"100\"/>"},
        {28, "<FUNDOUT ACCTNAME=\"甲基金\" BONDNAME=\"甲基\" QUANTITY=\"10\"/>"},
        {29, "<FUNDBUY INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"100\" CASHSUM=\"100\"/>"},
        {30, "<FUNDSELL INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"10\" CASHSUM=\"10\"/>"},
        {31, "<FUNDINTEREST INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" INTERSUM=\"2\"/>"},
        {32, "<FUNDREINVEST INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"2\" CASHSUM=\"2\"/>"},
        {33, "<DEBTLEND DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" AMOUNT=\"-100\"/>"},
        {34, "<DEBTLEND DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" AMOUNT=\"100\"/>"},
        {35, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {36, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {37, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {38, "<DEBTWITHDRAW DEBTACCT=\"甲借贷\" FUNDACCT=\"甲活期\" CORPUS=\"10\" INTEREST=\"1\"/>"},
        {39, "<PRACASSETBUY PRACACCTNAME=\"甲物品\" CASHACCTNAME=\"甲活期\" PRACOBJNAME=\"甲电视\" QUANTITY=\"2\" PRICE=\"100\" CASHSUM=\"200\"/>"},
        {40, "<PRACASSETSELL PRACACCTNAME=\"甲物品\" CASHACCTNAME=\"甲活期\" PRACOBJNAME=\"甲电视\" QUANTITY=\"1\" PRICE=\"100\" CASHSUM=\"100\"/>"},
        {41, "<PRACCHECK ACCTNAME=\"甲物品\" PRACOBJNAME=\"甲电视\" FQUANTITY=\"1\"/>"},
        {42, "<ASSETINVEST ASSETACCT=\"甲资产\" CASHACCT=\"甲活期\" CASHSUM=\"100\" ASSETVALUE=\"100\"/>"},
        {43, "<ASSETINVEST ASSETACCT=\"甲资产\" CASHACCT=\"甲活期\" CASHSUM=\"10\" ASSETVALUE=\"10\"/>"},
        {44, "<ASSETINCDEC ACCTNAME=\"甲资产\" VALUE=\"5\"/>"},
        {45, "<ASSETINCDEC ACCTNAME=\"甲资产\" VALUE=\"5\"/>"},
        {46, "<INSUREPAYFEE INSUREACCTNAME=\"甲保险\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"100\"/>"},
        {47, "<INSUREOVER INSUREACCTNAME=\"甲保险\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"10\"/>"},
        {48, "<INSUREGETFEE INSUREACCTNAME=\"甲保险\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"10\"/>"},
        {49, "<INSUREBALAIN ACCTNAME=\"甲保险\" INCDECVALUE=\"10\"/>"},
        {50, "<INSUREBALAOUT ACCTNAME=\"甲保险\" INCDECVALUE=\"5\"/>"},
        {51, "<DEBTADJUST ACCTNAME=\"甲借贷\" CURRNAME=\"人民币\" CURRTYPE=\"0\" QUANTITY=\"5\" INCDEC=\"1\"/>"},
        {52, "<INVESTFEE ACCTNAME=\"甲股票\" ISFEE=\"True\" AMOUNT=\"3\"/>"},
        {53, "<GOIDIN ACCTNAME=\"甲黄金\" WEIGHT=\"2\" COST=\"800\"/>"},
        {54, "<GOIDOUT ACCTNAME=\"甲黄金\" WEIGHT=\"1\"/>"},
        {55, "<GOLDBUY INVESTACCTNAME=\"甲黄金\" FUNDACCTNAME=\"甲活期\" PRICE=\"400\" QUANTITY=\"1\" CASHSUM=\"400\"/>"},
        {56, "<GOLDSELL INVESTACCTNAME=\"甲黄金\" FUNDACCTNAME=\"甲活期\" PRICE=\"410\" QUANTITY=\"1\" CASHSUM=\"410\"/>"},
        {57, "<PRACINC ACCTNAME=\"甲活期\" PRACACCTNAME=\"甲物品\" AMOUNT=\"30\"/>"},
        {58, "<MONEYWITHDRAW INVESTACCTNAME=\"甲理财\" FUNDACCTNAME=\"甲活期\" AMOUNT=\"100\" PROLOSS=\"1\" CURRTYPE=\"1\"/>"},
        {59, "<MONEYMATURE INVESTACCTNAME=\"甲理财\" FUNDACCTNAME=\"甲活期\" FACTCASHSUM=\"101\" PROFIT=\"1\" CURRTYPE=\"1\"/>"},
        {60, "<FUNDOrderBUY INVESTACCTNAME=\"甲基金\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"甲基\" PRICE=\"1\" QUANTITY=\"100\" CASHSUM=\"100\"/>"},
        {61, "<STOCKOrderBUY INVESTACCTNAME=\"甲股票\" FUNDACCTNAME=\"甲活期\" BONDNAME=\"600001\" PRICE=\"5\" QUANTITY=\"100\" CASHSUM=\"500\"/>"},
        {64, "<ExertionRight InvestAcctName=\"甲股票\" CAcctName=\"甲活期\" ExerRightName=\"580001\" ExerRightObjName=\"600001\" "
             "Quantity=\"10\" Price=\"5\" ExerPercent=\"1\" Flag=\"2\"/>"},
        {65, "<ExertionRightNo InvestAcctName=\"甲股票\" ExerRightName=\"580001\" Quantity=\"1\"/>"},
        {69, "<FUNSPLIT ACCTNAME=\"甲基金\" FUNDNAME=\"甲基\" PROPORTION=\"2\" BEFOREAMOUNT=\"1\" AFTERAMOUNT=\"2\"/>"},
    };

} // namespace everykind
