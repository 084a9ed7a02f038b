-- Jet SQL statements the program writes, one entry each: a comment naming the routine, then
-- the statement as the program builds it, with the placeholders of its Format calls kept:
-- %d integer, %s text (quoted where the statement shows quotes), %f two decimals, %g number,
-- %S and %D as %s and %d, %% a single %. "#NNN" numbers the entries for the test's fill-ins.
-- Lines after the name starting with "--" describe how the text is built from pieces.

-- #001 TBaseQuery.AlterColumn template (table, column, type text)
ALTER TABLE %s ALTER COLUMN [%s] %s

-- #002 TBaseQuery.AddColumn template for non-text types
ALTER TABLE %s ADD COLUMN [%s] %s

-- #003 entity base convention: Load by ID (example given for TBMemoTemp)
select * from TBMemoTemp where ID=%d

-- #004 entity base convention: new ID = largest ID after the insert (example)
select max(id) as Mid from TBMemoTemp

-- #005 entity base convention: Delete by ID (example)
Delete from TBMemoTemp where ID=%d

-- #006 TBusiSetting.SetVersion (TBSystem row 0); also every update of a TBSystem row (values not escaped)
Update TBsystem Set Namevalue="%s",SysValue="%s" where Id=%d

-- #007 TBusiSetting.Load: name of the base currency
Select ChineseName from TBCurrency where TransObjID=%d

-- #008 TBusiSetting getters: read one TBSystem row
select * from TBsystem where ID=%d

-- #009 TBusiSetting setters: insert a missing TBSystem row (values not escaped)
Insert into TBsystem (ID,Namevalue,SysValue) values(%d,"%s","%s")

-- #010 TCategory.Load
select * from TBCategory where ID=%d

-- #011 TCategory.Delete
Delete from TBCategory where ID=%d

-- #012 TCategory.HasSubCategories
select * from TBCategory where ID1=%d

-- #013 TCategory.NameExists
select * from TBCategory where CName="%s" and ID<>%d

-- #014 TCategory.IsUsed
select * from TBStatement where CategoryID=%d

-- #015 TCategory.SetFreq (also IncFreq)
update TBCategory set Freq=%d where ID=%d

-- #016 TIncExpCaption.Load
select * from TBMemoTemp where ID=%d

-- #017 TIncExpCaption.Save: insert (flags as -1/0 text)
insert into TBMemoTemp(Name, IsSys, IsHiden) values("%s", %s, %s)

-- #018 TIncExpCaption.Save: new ID
select max(id) as Mid from TBMemoTemp

-- #019 TIncExpCaption.Save: update
update TBMemoTemp set Name="%s", IsSys=%s, IsHiden=%s where ID=%d

-- #020 TIncExpCaption.Delete
Delete from TBMemoTemp where ID=%d

-- #021 TIncExpCaption.NameExists
select * from TBMemoTemp where Name="%s" and ID<>%d

-- #022 TBusiSetting.GetGoldObjectID: create the standard gold object
insert into TBStdTransObject(ObjectTypeID,ObjName) values(6,"标准黄金")

-- #023 TBusiSetting.GetGoldObjectID: its new ID
select max(TransObjID) as IID from TBStdTransObject

-- #024 TCategory.Save: update a stored category
update TBCategory set ID1=%d,CName="%s",CType=%d,Freq=%d,mandatory=%s,Description="%s",HideFlag=%d where ID=%d

-- #025 TCategory.Save: next Freq among the siblings
select Max(Freq) as MFreq from TBCategory where ID1=%d

-- #026 TCategory.Save: next Freq among the top categories
select Max(Freq) as MFreq from TBCategory where ID1=0

-- #027 TCategory.Save: insert a new category
insert into TBCategory(ID1,CName,CType,Freq,mandatory,Description,HideFlag) values(%d,"%s",%d,%d,%s,"%s",%d)

-- #028 TCategory.Save: new ID
select max(id) as Mid from TBCategory

-- #029 TCategory.SyncTypeFromTop: type of the top category
select CType from TBCategory where ID=%d

-- #030 TCategory.SyncTypeFromTop: children take the top category's type
update TBCategory set CType=%d where ID1=%d

-- #031 TCategory.Save: parent's Freq for the dictionary entry
select Freq from TBCategory where ID=%d

-- #032 TCategory.ToggleHidden: flip one category (also: show the parent of a shown child)
update TBCategory set HideFlag=%d where ID=%d

-- #033 TCategory.ToggleHidden: children follow a top category
update TBCategory set HideFlag=%d where ID1=%d

-- #034 TBook.SaveHistory: empty the open-page list
delete from TbHistory

-- #035 TBook.SaveHistory / LoadHistory: open TbHistory (rows appended through the data set)
select * from TbHistory

-- #036 TBook.ReadBookVersion (row 0, column SysValue)
select * from TBSystem where ID=%d

-- #037 TBook.CompactBook: version of the file to compact (NameValue, else SysValue)
select * from TBSystem where ID=%d

-- #038 TBusiSetting.SetVersion, run by every upgrade step
Update TBsystem Set Namevalue="%s",SysValue="%s" where Id=%d

-- #039 TBaseQuery.AddColumn template (non-text types)
ALTER TABLE %s ADD COLUMN [%s] %s

-- #040 TBaseQuery.AlterColumn template
ALTER TABLE %s ALTER COLUMN [%s] %s

-- #041 AddTransTypeIfMissing: test
Select * from TBTransType where ID =%d and Name = "%s"

-- #042 AddTransTypeIfMissing: insert (also UpgradeTo501 step 4 and UpgradeTo513 step 2)
insert into TBTransType (ID, Name) Values (%d, "%s")

-- #043 FixEdgeBlanks: rows with a leading or trailing blank (column, table, column, column; Format turns %% into %)
select [%s] from [%s] where [%s] like " %%" or [%s] like "%% "

-- #044 FixEdgeBlanks as run for TBCategory.CName (17 further columns of other tables)
select [CName] from [TBCategory] where [CName] like " %" or [CName] like "% "

-- #045 Upgrade406BookStructure 4.03: AddColumn(TBCategory, HideFlag, "Byte")
ALTER TABLE TBCategory ADD COLUMN [HideFlag] Byte

-- #046 Upgrade406BookStructure 4.03: system categories hidden
update TBCategory set HideFlag=1 where CType>0 and ID<100

-- #047 Upgrade406BookStructure 4.03: other categories shown
update TBCategory set HideFlag=0 where CType>0 and ID>=100

-- #048 Upgrade406BookStructure 4.03: AlterColumn(TBSystem, NameValue, "String(50)")
ALTER TABLE TBSystem ALTER COLUMN [NameValue] String(50)

-- #049 Upgrade406BookStructure 4.04: AddColumn(TBStdAcct, HideFlag, "Byte")
ALTER TABLE TBStdAcct ADD COLUMN [HideFlag] Byte

-- #050 Upgrade406BookStructure 4.04: accounts shown
update TBStdAcct set HideFlag=0

-- #051 Upgrade406BookStructure 4.04: AddColumn(TBAcctDetail, Password, "String|20")
ALTER TABLE TBAcctDetail ADD COLUMN [Password] TEXT(20)

-- #052 Upgrade406BookStructure 4.04: AddColumn(TBAcctDetail, Note, "String|200")
ALTER TABLE TBAcctDetail ADD COLUMN [Note] TEXT(200)

-- #053 Upgrade406BookStructure 4.04: AddColumn(TBPerson, Icon, "Integer")
ALTER TABLE TBPerson ADD COLUMN [Icon] Integer

-- #054 Upgrade406BookStructure 4.04: icons of persons (Format with 2)
update TBPerson set Icon=-1 where Type<>%d

-- #055 Upgrade406BookStructure 4.04: icons of institutions (Format with 2)
update TBPerson set Icon=0 where Type=%d

-- #056 Upgrade406BookStructure 4.05: category list (%s = "1,2")
select * from (select iif(id1>0,(select Freq from TBCategory as b where a.id1=b.id),Freq) as pFreq,Freq,Id,id1,CName,Mandatory,Description,iif(ID1>0,"  "+CName,CName) as CNameStr,CType,switch(CType=1,"收入",CType=2,"支出",CType=3,"投资",CType=4,"其它") as TypeName,HideFlag from TBCategory as a where CName<>"" and CType in (%s)) order by pFreq desc,iif(id1>0,pFreq-0.1,pFreq) desc,Freq desc,CName

-- #057 Upgrade406BookStructure 4.05: renumber Freq
update TBCategory set Freq=%d where ID=%d

-- #058 Upgrade406BookStructure 4.06: AddColumn(TBStdAcct, WriteOff, "Byte")
ALTER TABLE TBStdAcct ADD COLUMN [WriteOff] Byte

-- #059 Upgrade406BookStructure 4.06: WriteOff default
update TBStdAcct set WriteOff=0

-- #060 Upgrade406BookStructure 4.06: AddColumn(TBDepositAcct, RemindFlag, "Byte")
ALTER TABLE TBDepositAcct ADD COLUMN [RemindFlag] Byte

-- #061 Upgrade406BookStructure 4.06: RemindFlag default
update TBDepositAcct set RemindFlag=1

-- #062 Upgrade406BookStructure 4.06: AddColumn(TBTransaction, UpdateTime, "DateTime")
ALTER TABLE TBTransaction ADD COLUMN [UpdateTime] DateTime

-- #063 Upgrade406BookStructure 4.06: UpdateTime from TDate
update TBTransaction set UpdateTime=[TDate]

-- #064 Upgrade406BookStructure 4.06: create TBDebtRate
create table TBDebtRate(ID AUTOINCREMENT, AcctID LONG, TDate DATETIME, Rate LONG, CONSTRAINT TBDebtRateCSTR PRIMARY KEY(ID))

-- #065 Upgrade406BookStructure 4.06: create TBAcctTransFee
create table TBAcctTransFee(ID AUTOINCREMENT, AcctID LONG,  Type LONG, YJFL DOUBLE, YHSL DOUBLE, ZDYJ DOUBLE, GHF DOUBLE,  FJF DOUBLE, JSFL DOUBLE, JSFSX DOUBLE, JYGF DOUBLE,  CONSTRAINT TBAcctTransFeeCSTR PRIMARY KEY(ID))

-- #066 Upgrade406BookStructure 4.06: create marker table TBBeta
create table TBBeta(ID Bit)

-- #067 Upgrade406BookStructure, after FixEdgeBlanks: WriteOff nulls
update TBStdAcct set WriteOff=0 where IsNull(WriteOff)

-- #068 UpgradeTo41: system category 6
update TBCategory set CName="对账收入",CType=1,Description="系统预置类目，不能修改删除",HideFlag=1,Freq=0 where ID=6

-- #069 UpgradeTo41: system category 7
update TBCategory set CName="对账支出",CType=2,Description="系统预置类目，不能修改删除",HideFlag=1,Freq=0 where ID=7

-- #070 UpgradeTo41: AlterColumn(TBPerson, Connect, "String(100)")
ALTER TABLE TBPerson ALTER COLUMN [Connect] String(100)

-- #071 UpgradeTo42: AlterColumn(TBAcctDetail, AcctNo, "String(50)")
ALTER TABLE TBAcctDetail ALTER COLUMN [AcctNo] String(50)

-- #072 UpgradeTo42: AlterColumn(TBAcctDetail, CardNo, "String(50)")
ALTER TABLE TBAcctDetail ALTER COLUMN [CardNo] String(50)

-- #073 UpgradeTo42: AlterColumn(TBAcctDetail, ClientNo, "String(50)")
ALTER TABLE TBAcctDetail ALTER COLUMN [ClientNo] String(50)

-- #074 UpgradeTo42: AlterColumn(TBStdAcct, Name, "String(100)")
ALTER TABLE TBStdAcct ALTER COLUMN [Name] String(100)

-- #075 UpgradeTo42: create TBMemoTemp
create table TBMemoTemp(ID AUTOINCREMENT, IsSys Bit Default no, IsHiden Bit default no, CONSTRAINT TBMemoTempCSTR PRIMARY KEY(ID))

-- #076 UpgradeTo42: AddColumn(TBMemoTemp, Name, "String|100")
ALTER TABLE TBMemoTemp ADD COLUMN [Name] TEXT(100)

-- #077 UpgradeTo42: create TBGoalSetting
create table TBGoalSetting(ID AUTOINCREMENT, BeginDate date, EndDate date, GoalValue currency, GoalType LONG, CONSTRAINT TBGoalSettingCSTR PRIMARY KEY(ID))

-- #078 UpgradeTo42: AddColumn(TBGoalSetting, Name, "String|100")
ALTER TABLE TBGoalSetting ADD COLUMN [Name] TEXT(100)

-- #079 UpgradeTo42: create TBGoalAcctRelation
create table TBGoalAcctRelation(ID AUTOINCREMENT, GoalID LONG, AcctID LONG, CONSTRAINT TBGoalAcctRelationCSTR PRIMARY KEY(ID))

-- #080 UpgradeTo42: rename the household-goods account kind
update TBAcctType set name="家居物品" where name="家庭物品"

-- #081 UpgradeTo43: AddColumn(TBPlanTransaction, AcctNo1, "Integer")
ALTER TABLE TBPlanTransaction ADD COLUMN [AcctNo1] Integer

-- #082 UpgradeTo43: AddColumn(TBPlanTransaction, Sum1, "Currency")
ALTER TABLE TBPlanTransaction ADD COLUMN [Sum1] Currency

-- #083 UpgradeTo43: AddColumn(TBPlanTransaction, AssetID1, "Integer")
ALTER TABLE TBPlanTransaction ADD COLUMN [AssetID1] Integer

-- #084 UpgradeTo43: AddColumn(TBPlanTransaction, AcctNo2, "Integer")
ALTER TABLE TBPlanTransaction ADD COLUMN [AcctNo2] Integer

-- #085 UpgradeTo43: AddColumn(TBPlanTransaction, Sum2, "Currency")
ALTER TABLE TBPlanTransaction ADD COLUMN [Sum2] Currency

-- #086 UpgradeTo43: AddColumn(TBPlanTransaction, AssetID2, "Integer")
ALTER TABLE TBPlanTransaction ADD COLUMN [AssetID2] Integer

-- #087 UpgradeTo43: AddColumn(TBPlanTransaction, UpdateTime, "datetime")
ALTER TABLE TBPlanTransaction ADD COLUMN [UpdateTime] datetime

-- #088 UpgradeTo43: show the two interest categories
update TBCategory set HideFlag = 0 where CName="利息收入" or CName="利息支出"

-- #089 UpgradeTo44: AddColumn(TBSecurities, CurrType, "Integer")
ALTER TABLE TBSecurities ADD COLUMN [CurrType] Integer

-- #090 UpgradeTo44: TBSecurities.CurrType default
update TBSecurities set CurrType=0

-- #091 UpgradeTo44: AddColumn(TBStatement, Description, "String|100")
ALTER TABLE TBStatement ADD COLUMN [Description] TEXT(100)

-- #092 UpgradeTo44: line descriptions from their headers (UPDATE with a join)
update TBStatement a, TBTransaction b  set a.Description=b.Description where a.TransID=b.id

-- #093 UpgradeTo44: AddColumn(TBPlanStatement, Description, "String|100")
ALTER TABLE TBPlanStatement ADD COLUMN [Description] TEXT(100)

-- #094 UpgradeTo44: planned line descriptions (UPDATE with a join)
update TBPlanStatement a, TBPlanTransaction b  set a.Description=b.Description where a.TransID=b.id

-- #095 UpgradeTo45: AddColumn(TBPracObj, InitValue, "Double default 0")
ALTER TABLE TBPracObj ADD COLUMN [InitValue] Double default 0

-- #096 UpgradeTo45: InitValue from Value
update TBPracObj set InitValue=Value

-- #097 UpgradeTo46: AlterColumn(TBStatement, Description, "String(100)")
ALTER TABLE TBStatement ALTER COLUMN [Description] String(100)

-- #098 UpgradeTo46: long descriptions copied again (UPDATE with a join, len)
update TBStatement a, TBTransaction b  set a.Description=b.Description where a.TransID=b.id and b.TransType<>3 and len(b.description)>50

-- #099 UpgradeTo46: AlterColumn(TBPlanStatement, Description, "String(100)")
ALTER TABLE TBPlanStatement ALTER COLUMN [Description] String(100)

-- #100 UpgradeTo46: planned lines, the same
update TBPlanStatement a, TBPlanTransaction b  set a.Description=b.Description where a.TransID=b.id and b.TransType<>3 and len(b.description)>50

-- #101 UpgradeTo47: create TBInsureAcctInfo
create table TBInsureAcctInfo(ID AUTOINCREMENT, AcctID LONG,  City string, NetFlag LONG, InsuranceCardNo string,  Balance currency, PersonID string, IdentityCardNo string,  JobDate date, Employment string, FirstInsuranceDate date,  DeclareSalary currency, PaySalary currency, OverDate date,  OverCausation string, LocateFlag LONG, Accrual currency,  CONSTRAINT TBInsureAcctInfoCSTR PRIMARY KEY(ID))

-- #102 UpgradeTo48: lookup row
insert into TBAcctType (ID, Name) Values (14, "黄金")

-- #103 UpgradeTo48: lookup row
insert into TBAcctType (ID, Name) Values (15, "银行理财产品")

-- #104 UpgradeTo48: lookup row
insert into TBTransType (ID, Name) Values (53, "黄金划入")

-- #105 UpgradeTo48: lookup row
insert into TBTransType (ID, Name) Values (54, "黄金划出")

-- #106 UpgradeTo48: lookup row
insert into TBTransType (ID, Name) Values (55, "黄金买入")

-- #107 UpgradeTo48: lookup row
insert into TBTransType (ID, Name) Values (56, "黄金卖出")

-- #108 UpgradeTo48: lookup row
insert into TBTransType (ID, Name) Values (57, "实物租赁")

-- #109 UpgradeTo48: lookup row
insert into TBTransType (ID, Name) Values (58, "银行理财产品赎回")

-- #110 UpgradeTo48: lookup row
insert into TBTransType (ID, Name) Values (59, "银行理财产品到期")

-- #111 UpgradeTo49: funds with their objects
SELECT b.* FROM TBStdTransObject as a, TBOpenFund as b where a.TransObjID = b.TransObjID

-- #112 UpgradeTo49: fund object name (Code + #4 + ShortName, escaped)
update TBStdTransObject set ObjName="%s" where TransObjID=%d

-- #113 UpgradeTo50: AlterColumn(TBTransaction, FIID, "String(50)")
ALTER TABLE TBTransaction ALTER COLUMN [FIID] String(50)

-- #114 UpgradeTo501 (and UpgradeTo512 when missing): create TBTransactionB
create table TBTransactionB(ID AUTOINCREMENT, SavingRate currency,  CONSTRAINT TBTransactionBCSTR PRIMARY KEY(ID))

-- #115 UpgradeTo501 (UpgradeTo512 when missing): AddColumn(TBSecurities, IsOptional, "integer default 0")
ALTER TABLE TBSecurities ADD COLUMN [IsOptional] integer default 0

-- #116 UpgradeTo501 (UpgradeTo512 when missing): AddColumn(TBTransaction, Commission2, "currency default 0")
ALTER TABLE TBTransaction ADD COLUMN [Commission2] currency default 0

-- #117 UpgradeTo501 (UpgradeTo512 when missing): AddColumn(TBTransaction, TransBID, "integer default 0")
ALTER TABLE TBTransaction ADD COLUMN [TransBID] integer default 0

-- #118 UpgradeTo501 (UpgradeTo512 when missing): AddColumn(TBTransaction, ChargeMode, "integer default 0")
ALTER TABLE TBTransaction ADD COLUMN [ChargeMode] integer default 0

-- #119 UpgradeTo501 (UpgradeTo512 when missing): AddColumn(TBTransaction, FiscalFee, "currency default 0")
ALTER TABLE TBTransaction ADD COLUMN [FiscalFee] currency default 0

-- #120 UpgradeTo501 (UpgradeTo512 when missing): AddColumn(TBTransaction, TransFee, "currency default 0")
ALTER TABLE TBTransaction ADD COLUMN [TransFee] currency default 0

-- #121 UpgradeTo501 (UpgradeTo512 when missing): AddColumn(TBTransaction, TackFee, "currency default 0")
ALTER TABLE TBTransaction ADD COLUMN [TackFee] currency default 0

-- #122 UpgradeTo501 / UpgradeTo512: subscription system categories 70 to 81
update TBCategory set CName="%s",CType=3,Description="系统预置类目，不能修改删除",HideFlag=1 where id=%d

-- #123 UpgradeTo511 (UpgradeTo512 when missing): AddColumn(TBPlanTransaction, Commission2, "currency default 0")
ALTER TABLE TBPlanTransaction ADD COLUMN [Commission2] currency default 0

-- #124 UpgradeTo511 (UpgradeTo512 when missing): AddColumn(TBPlanTransaction, TransBID, "integer default 0")
ALTER TABLE TBPlanTransaction ADD COLUMN [TransBID] integer default 0

-- #125 UpgradeTo511 (UpgradeTo512 when missing): AddColumn(TBPlanTransaction, ChargeMode, "integer default 0")
ALTER TABLE TBPlanTransaction ADD COLUMN [ChargeMode] integer default 0

-- #126 UpgradeTo511 (UpgradeTo512 when missing): AddColumn(TBPlanTransaction, FiscalFee, "currency default 0")
ALTER TABLE TBPlanTransaction ADD COLUMN [FiscalFee] currency default 0

-- #127 UpgradeTo511 (UpgradeTo512 when missing): AddColumn(TBPlanTransaction, TransFee, "currency default 0")
ALTER TABLE TBPlanTransaction ADD COLUMN [TransFee] currency default 0

-- #128 UpgradeTo511 (UpgradeTo512 when missing): AddColumn(TBPlanTransaction, TackFee, "currency default 0")
ALTER TABLE TBPlanTransaction ADD COLUMN [TackFee] currency default 0

-- #129 UpgradeTo512: orphan recorded lines (DELETE with an alias)
delete from TBStatement a where not exists (select ID from TBTransaction where ID=a.TransID)

-- #130 UpgradeTo512: orphan planned lines
delete from TBPlanStatement a where not exists (select ID from TBPlanTransaction where ID=a.TransID)

-- #131 UpgradeTo513: AddColumn(TBOpenFund, IsOptional, "integer default 0")
ALTER TABLE TBOpenFund ADD COLUMN [IsOptional] integer default 0

-- #132 UpgradeTo513: child categories sharing a Freq
select a.* from tbcategory a where a.id1<>0 and (select count(Freq) from tbcategory where id1=a.id1 and Freq=a.Freq)>1 order by a.id1,a.Freq

-- #133 UpgradeTo513: largest Freq of a parent (alias Freq)
select Max(Freq) as Freq from tbcategory where id1=%d

-- #134 UpgradeTo513: move a duplicate Freq above the maximum
update tbcategory set Freq=%d where id=%d

-- #135 MergeDuplicateAcctRelations: row count
select AcctID from TBAcctRelation

-- #136 MergeDuplicateAcctRelations: distinct count
select distinct AcctID from TBAcctRelation

-- #137 MergeDuplicateAcctRelations: accounts in several groups (derived table without alias)
SELECT AcctID FROM (SELECT AcctID, Count(AcctID) AS C FROM TBAcctRelation GROUP BY AcctID) WHERE C > 1

-- #138 MergeDuplicateAcctRelations: their rows (%s = "-1" + ids)
select * from TBAcctRelation where AcctID in (%s)

-- #139 MergeDuplicateAcctRelations: delete them
delete * from TBAcctRelation where AcctID in (%s)

-- #140 MergeDuplicateAcctRelations: reopen to append the kept rows
select * from TBAcctRelation

-- #141 RecalcStockTradeFees: stock buys and sells
SELECT a.* FROM TBTransaction as a,TBTransType as b WHERE a.TransType=b.ID and (b.ID=13 or b.ID=14)

-- #142 left to the implementer: statement guarded by Version <= 4.05 (never reached in the chain)
update tbStdAcct set cAcct=0 where AcctType=5

-- #143 TCategoryDicTable.Load through TDicList.OpenCategoryDic (text starts with a blank)
 select * from (select iif(a.Id1>0,(select Freq from TBCategory as c where a.id1=c.id),Freq) as PFreq,3*a.Id as XID, b.ID as TransType,CName+b.Name as TransName, a.ID as CateID,ID1 as fatherID,CType,CName, iif(ID1<>0,"  "+CNAme,CName)+"," +iif(a.Ctype=1,"收  入",iif(a.Ctype=2,"支  出",b.Name))+"`"+iif(Ctype=1,"$003E7749","$00426CC4") as CCName, Mandatory,Freq,HideFlag  from TBcategory as a, TBTransType as B  where LenB(a.CName)>0 and a.Ctype=b.id and b.ID in(1,2)) Order By pFreq desc,iif(FatherID>0,FatherID+1,cateID*10),Freq desc,CName

-- #144 TAcctDicTable.Load
select iif(b.groupid is null,0,b.groupid) as GroupId,ID,Name as AName,Cacct,AcctType,CurrType,Finished,iif(writeoff=0,hideFlag,1) as hideFlag  from TBStdAcct left join TBAcctRelation b on TBStdAcct.id=b.acctid order by AcctType,CurrType,Name

-- #145 TPersonDicTable.Load / Reload
select ID,Name,Type from TBPerson order by type,name

-- #146 TTransObjectDicTable.Load 1: goods types (union with a dummy row)
select ID as TransObjID,TypeName as objName,id as CurrType from TBPracType union select 0 as TransObjID,"<所有物品>" as objName,0 as CurrType from TBPracType

-- #147 TTransObjectDicTable.Load 2: securities
Select a.TransObjID,a.ObjNAme,b.secuType,b.currtype  from TBStdTransobject as a,TBSecurities as b where a.TransObjID=b.TransObjID

-- #148 TTransObjectDicTable.Load 3: treasury bonds
Select a.TransObjID,a.ObjNAme,b.Currtype from TBStdTransobject as a,TBDebtObject as b where a.TransObjID=b.TransObjID and a.ObjectTypeID=5

-- #149 TTransObjectDicTable.Load 4: funds
Select a.TransObjID,a.objNAme,b.Currtype from TBStdTransobject as a,TBOpenFund as b where a.TransObjID=b.TransObjID and a.ObjectTypeID=4

-- #150 TTransObjectDicTable.Load 5: household goods
Select a.TransObjID,a.objNAme,b.type as CurrType from TBStdTransobject as a,TBPracObj as b where a.TransObjID=b.TransObjID and a.ObjectTypeID=2

-- #151 TTransObjectDicTable.Load 6: currencies
Select a.TransObjID,a.objNAme,a.TransObjID as Currtype from TBStdTransobject as a where ObjectTypeID=1

-- #152 FillMemoTemplates
select * from TBMemoTemp

-- #153 TDicList.OpenAcctList: base text (first %s filled last, see below)
select a.*,b.name as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b, TBCurrency as c where a.AcctType=b.ID and a.CurrType=c.TransObjID %s

-- #154 TDicList.OpenAcctList, every filter set, hidden and written-off accounts left out
select a.*,b.name as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b, TBCurrency as c where a.AcctType=b.ID and a.CurrType=c.TransObjID  and a.hideFlag=0  and a.writeoff=0 and AcctType in(%s) and  a.ID In(%s) and   finished=false  and  a.ID in(select AcctID from TBAcctRelation where GroupID in (%s)) and a.CurrType=%s and a.CAcct=0  order by a.AcctType,a.Currtype,a.Name

-- #155 TDicList.OpenAcctList, UsedOnly, no filter, hidden and written-off accounts included
 Select x.* from (select a.*,b.name as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b, TBCurrency as c where a.AcctType=b.ID and a.CurrType=c.TransObjID ) as x where x.ID in(select AcctID from TBStatement) order by x.AcctType,x.Currtype,x.Name

-- #156 TDicList.OpenAcctList as OpenHeldSecurities calls it (kind 8, finished and hidden included, written-off left out)
select a.*,b.name as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b, TBCurrency as c where a.AcctType=b.ID and a.CurrType=c.TransObjID  and a.writeoff=0 and AcctType in(8) order by a.AcctType,a.Currtype,a.Name

-- #157 TDicList.OpenAcctList, GroupIDs "-" (accounts in no group), finished, hidden and written-off included
select a.*,b.name as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b, TBCurrency as c where a.AcctType=b.ID and a.CurrType=c.TransObjID  and  a.ID not in (select AcctID from TBAcctRelation) order by a.AcctType,a.Currtype,a.Name

-- #158 TDicList.FillWarrantListBox, KeepObjID < 1
SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c WHERE (b.ID=c.TransID) and  (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) and (b.AcctNo1=%d) GROUP BY a.TransObjID,a.ObjName HAVING  SUM(c.Amount)>0

-- #159 TDicList.FillWarrantListBox, with KeepObjID
SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c WHERE (b.ID=c.TransID) and  (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) and (b.AcctNo1=%d)  GROUP BY a.TransObjID,a.ObjName having (sum(c.Amount)>0 or a.TransObjID = %d)

-- #160 TDicList.FillWarrantDropDown / FillStockDropDown, KeepObjID < 1
SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c WHERE (b.ID=c.TransID) and (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) and (b.AcctNo1=%d) GROUP BY a.TransObjID,a.ObjName HAVING SUM(c.Amount)>0

-- #161 TDicList.FillWarrantDropDown / FillStockDropDown, with KeepObjID
SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c WHERE (b.ID=c.TransID) and (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) and (b.AcctNo1=%d)  GROUP BY a.TransObjID,a.ObjName having (sum(c.Amount)>0 or a.TransObjID = %d)

-- #162 TDicList.OpenSchedules: base text
select ID,Type from TBSchedule where Type>1

-- #163 TDicList.OpenSchedules, ended plans and account plans left out
select ID,Type from TBSchedule where Type>1 and (RepeatTimes>ExcutedTimes and EndFlag=false) and AcctId<=0

-- #164 TDicList.OpenSchedules as LoadDueSchedules calls it
select ID,Type from TBSchedule where Type>1 and (RepeatTimes>ExcutedTimes and EndFlag=false)

-- #165 TDicList.OpenObjectMaster: securities of one type (Format with 3, SecuType)
select b.TransObjID,b.SecuCode,b.SecuName,CStr(b.SecuType) as SecuTypeName,a.ObjName from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid and a.objecttypeid=%d and b.secutype=%d

-- #166 TDicList.OpenObjectMaster: all securities
select b.TransObjID,b.SecuCode,b.SecuName,b.SecuType,CStr(b.SecuType) as SecuTypeName,a.ObjName from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid

-- #167 TDicList.OpenObjectMaster: funds
select a.*,b.ChineseName from TBOpenFund a left join TbCurrency b on a.CurrType=b.TransObjID

-- #168 TDicList.OpenObjectMaster: treasury bonds
select a.*,CStr(a.PayType) as PayTypeStr,b.ChineseName from TBDebtObject a left join TbCurrency b on a.CurrType=b.TransObjID

-- #169 TDicList.OpenTransObjects: currencies
select ID,TransObjID,iif(CashOrBill=0,(ChineseName+chr(4)+ EnglishAbbr),(ChineseName+"(汇)"+Chr(4)+EnglishAbbr)) as ObjName,ChineseName,EnglishAbbr,RmbPrice,CashOrBill  from TBCurrency order by TransObjID 

-- #170 TDicList.OpenTransObjects: household goods (joins in parentheses)
select a.TransObjID,(PracName+Chr(4)+C.TypeName) as ObjName,Type,MessureObjID, Description,[value], InitValue,     iif(CashOrBill=0,ChineseName,ChineseName+"(汇)") as CurrName  from (TBPracObj as a left join TbCurrency on TbCurrency.TransObjID=a.MessureObjID) left join TBPracType as c on a.Type=c.ID order by C.TypeName,a.PracName 

-- #171 TDicList.OpenTransObjects: securities of SecuType 1 to 8 (Format with 3, SecuType)
select a.objecttypeid,b.TransObjID,(b.SecuCode+Chr(4)+b.SecuName) as ObjName from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid and a.objecttypeid=%d and b.secutype=%d order by b.SecuCode

-- #172 TDicList.OpenTransObjects: securities, any other SecuType
select a.objecttypeid,b.TransObjID,(b.SecuCode+Chr(4)+b.SecuName) as ObjName,b.SecuType from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid

-- #173 TDicList.OpenTransObjects: funds
select TransObjID,(Code+Chr(4)+ShortName) as ObjName,Code,ShortName from TBOpenFund  

-- #174 TDicList.OpenTransObjects: treasury bonds
select TransObjID,(DebtName) as ObjName  from TBDebtObject order by DebtName 

-- #175 TDicList.OpenTransObjects: any other object type
Select a.TransObjID,a.ObjectTypeID,a.objName  from TBStdTransObject as a

-- #176 TDicList.OpenTransObjects UsedOnly: securities of every type (GetInvestDistribution)
 Select x.* from (select a.objecttypeid,b.TransObjID,(b.SecuCode+Chr(4)+b.SecuName) as ObjName,b.SecuType from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid) as x where x.TransObjID in(select TransObjectID from TBStatement)

-- #177 TDicList.OpenTransObjects UsedOnly: funds (GetInvestDistribution, GetFundValues)
 Select x.* from (select TransObjID,(Code+Chr(4)+ShortName) as ObjName,Code,ShortName from TBOpenFund  ) as x where x.TransObjID in(select TransObjectID from TBStatement)

-- #178 TDicList.OpenTransObjects UsedOnly: treasury bonds (GetInvestDistribution, GetBondValues)
 Select x.* from (select TransObjID,(DebtName) as ObjName  from TBDebtObject order by DebtName ) as x where x.TransObjID in(select TransObjectID from TBStatement)

-- #179 TDicList.OpenCategoryList (%s = type list)
select * from (select iif(id1>0,(select Freq from TBCategory as b where a.id1=b.id),Freq) as pFreq,Freq,Id,id1,CName,Mandatory,Description,iif(ID1>0,"  - "+CName,CName) as CNameStr,CType,switch(CType=1,"收入",CType=2,"支出",CType=3,"投资",CType=4,"其它") as TypeName,HideFlag from TBCategory as a where CName<>"" and CType in (%s)) order by CType desc, pFreq desc,iif(id1>0,id1+1,id*10),Freq desc,CName

-- #180 TDicList.OpenAcctGroups (trailing blank)
select a.ID,a.Name,c.Icon from (TBAcctGroup as a left join TBAcctDetail as b on a.ID=b.GroupID) left join TBPerson as c on b.InstitutionID=c.ID 

-- #181 TDicList.OpenAcctGroups WithAllAndNone
select a.ID,a.Name,c.Icon from (TBAcctGroup as a left join TBAcctDetail as b on a.ID=b.GroupID) left join TBPerson as c on b.InstitutionID=c.ID union select -1,"<所有账户>",-1 from TBCategory union select 0,"<无账户组>",-1 from TBCategory order by ID

-- #182 TDicList.OpenAcctTypes (union with a dummy row)
select ID,Name from TBAcctType union select -1,"<所有账户>" from TBAcctType order by ID

-- #183 TDicList.OpenDepositAccts: base text (%s filled last)
select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,Switch(a.Type=0,"整存整取",a.Type=1,"零存整取",a.Type=2,"定活两便",a.Type=3,"存本取息",a.Type=4,"整存零取",a.Type=5,"教育储蓄") as TypeName,CStr(Term)+"月" as TermStr from TBDepositAcct as A,TBStdAcct as B,TBCurrency AS C where A.AcctID=b.ID and B.AcctType=5 and b.CurrType=c.TransObjID %s

-- #184 TDicList.OpenDepositAccts, groups given, finished, written-off and hidden accounts left out
select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,Switch(a.Type=0,"整存整取",a.Type=1,"零存整取",a.Type=2,"定活两便",a.Type=3,"存本取息",a.Type=4,"整存零取",a.Type=5,"教育储蓄") as TypeName,CStr(Term)+"月" as TermStr from TBDepositAcct as A,TBStdAcct as B,TBCurrency AS C where A.AcctID=b.ID and B.AcctType=5 and b.CurrType=c.TransObjID  and B.hideFlag=0 and a.AcctID in (select AcctID from TBAcctRelation where GroupID in (%s)) and b.finished<>true and b.WriteOff=0 

-- #185 TDicList.OpenMoneyProductAccts: base text (%s filled last)
select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,CStr(Term)+"月" as TermStr from TBDepositAcct as A,TBStdAcct as B,TBCurrency AS C where A.AcctID=b.ID and b.AcctType=15 and b.CurrType=c.TransObjID %s

-- #186 TDicList.OpenMoneyProductAccts, no group, finished, written-off and hidden accounts left out
select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,CStr(Term)+"月" as TermStr from TBDepositAcct as A,TBStdAcct as B,TBCurrency AS C where A.AcctID=b.ID and b.AcctType=15 and b.CurrType=c.TransObjID  and B.hideFlag=0 and a.AcctID not in (select AcctID from TBAcctRelation) and b.finished<>true and b.WriteOff=0 

-- #187 TDicList.OpenBondList (Format with 3, type list)
select b.secutype as Bondtype, a.TransObjID,b.secucode as BondId,(b.secucode+Chr(4)+b.secuname) as ObjName ,b.currtype from TBStdTransObject a, TBSecurities b where a.TransObjID=b.transobjID and a.objecttypeid=%d and b.secutype in (%s)

-- #188 TDicList.OpenDiary
select ID,content,TheDate as Begindate from  TBDiary  

-- #189 TDicList.OpenBudgetItems (BudgetID twice)
select * from (select A.freq,a.CType ,a.ID,a.ID1,a.CName,b.id as BID,b.Sum1,b.Sum2,b.Sum3,b.Sum4 ,b.Sum5,b.Sum6,b.Sum7,b.Sum8,b.Sum9,b.Sum10,b.Sum11,b.Sum12  from TBCategory as a left join TBBudgetItem as b on a.ID=b.CategoryID   where b.BudgetID=%d  union select A.freq,a.CType ,a.ID,a.ID1,a.CName, 0 as BID,0.0 as Sum1,0.0 as Sum2,0.0 as Sum3,0.0 as Sum4 ,0.0 as Sum5,0.0 as Sum6,0.0 as Sum7,0.0 as Sum8,0.0 as Sum9,0.0 as Sum10,0.0 as Sum11,0.0 as Sum12 from TBCategory as a where a.id not in(select categoryID from TBBudgetItem where BudgetID=%d) and a.CName<>""  and a.Ctype in(1,2,3,4)) order by CType desc,Freq desc,iif(ID1>0,ID1,ID),ID1,CName

-- #190 TDicList.OpenBudgets
select ID,Name,Description,CurrTypeID,BeginDate,EndDate,BudgetWay from TBBudget

-- #191 TDicList.OpenPersons: base text (Format with 0, 1, 2, 2)
SELECT iif([sex]=0,"男","女") AS sexname, switch([type]=%d,"家庭成员",[type]=%d,"往来人员",[type]=%d,"机构") AS typename,iif([Type]<>%d,-1,Icon) as TheIcon,* FROM tbperson

-- #192 TDicList.OpenPersons with some kinds
SELECT iif([sex]=0,"男","女") AS sexname, switch([type]=%d,"家庭成员",[type]=%d,"往来人员",[type]=%d,"机构") AS typename,iif([Type]<>%d,-1,Icon) as TheIcon,* FROM tbperson where Type in(%s) order by type asc

-- #193 TDicList.OpenPracTypes (union with a dummy row)
select ID,TypeName as name from TBPracType union select 0 as ID,"<所有物品>" as Name from TBPracType

-- #194 TDicList.OpenSecuPriceHistory (linked TBSecuPrice; Format with ID, 3)
select a.SecuName, a.SecuCode, a.TransObjID, b.ID,a.TransObjID as ObjectID,b.Pricedate,b.Price as MessureQuant,b.ObjectQuant,b.CurrType as messureobjectID from TBSecurities as a,TBSecuPrice as b where a.TransObjID=%d and a.SecuCode=b.SecuCode and b.ObjType=%d order by PriceDate

-- #195 TDicList.OpenFundPriceHistory (linked TBSecuPrice; Format with ID, 4)
select a.ShortName, a.Code, a.TransObjID, b.ID,a.TransObjID as ObjectID,b.Pricedate,b.Price as MessureQuant,b.ObjectQuant,b.CurrType as messureobjectID from TBOpenFund as a,TBSecuPrice as b where a.TransObjID=%d and a.Code=b.SecuCode and b.ObjType=%d order by PriceDate

-- #196 TDicList.OpenSubCategories
select * from TBCategory where ID1=%d and ID<>%d and ID>=100 and CType>0

-- #197 TDicList.OpenHeldSecurities (%s = in-list from the balance cache)
SELECT TransObjID, SecuCode, SecuName, SecuType FROM TBSecurities WHERE TransObjID in (%s)

-- #198 TDicList.OpenExchangeRates (Format with 1, 1)
Select a.ID,a.ObjectID,a.MessureObjectID,(select ChineseName from TBCurrency where TransObjID=a.ObjectID) as Curr1name,(select ChineseName from TBCurrency where TransObjID=a.MessureObjectID) as Curr2name,(select EnglishAbbr from TBCurrency where TransObjID=a.ObjectID)+"/"+(select EnglishAbbr from TBCurrency where TransObjID=a.MessureObjectID) as Abbr, a.MessureQuant from TBStdPrice as a where ObjectID in(select TransObjID from TBStdTransObject where ObjectTypeID=%d) and MessureObjectID in(select TransObjID from TBStdTransObject where ObjectTypeID=%d) order by a.MessureObjectID

-- #199 TDicList.OpenFundPrices (4, date, extra condition)
select a.*,b.Price as MessureQuant,b.PriceDate from TBOpenFund a,TBSecuPrice b where a.Code=b.SecuCode and b.ObjType=%d and b.PriceDate=#%s# %s order by a.Code

-- #200 TDicList.OpenSecuPrices (date, 3, extra condition)
select a.*,b.Price as MessureQuant,b.PriceDate from TBSecurities a left join TBSecuPrice b on a.SecuCode=b.SecuCode where b.PriceDate=#%s# and b.ObjType=%d %s order by a.SecuCode

-- #201 TDicList.OpenOnlineAccts
select a.BankID,a.ClientNo,a.AcctNo,b.*,(select LastDownloadDate from TBAcctState c where c.AcctID = a.AcctID) as LastDownDate from TBAcctDetail a,TBStdAcct b where b.Writeoff=0 and b.AcctType<>13 and a.IsOnline = true and a.AcctID = b.ID order by BankID,ClientNo,AcctType,Name

-- #202 TDicList.OpenOnlineInsureAccts
 Select a.AcctID ,b.*, (select LastDownloadDate from TBAcctState c where c.AcctID = a.AcctID) as LastDownDate,  d.PersonID, e.InsureType, d.City, d.Balance  From TBAcctDetail a, TBStdAcct b, TBInsureAcctInfo d, TBInsure e Where    b.Writeoff=0 and a.IsOnline = true and b.AcctType=13    and a.AcctID = b.ID and d.AcctID = b.ID and e.AcctID = b.ID  Order by BankID,ClientNo,AcctType,Name

-- #203 TDicList.OpenSchedulesAndDiary with diary and search text, ended and account plans left out
(select id,Acctid,[type],[describe],begindate from tbschedule where [type]>1 and [Describe] like "%s" and RepeatTimes>ExcutedTimes and EndFlag=false and AcctId<=0) union (select id,0 as Acctid,1 as [type],cstr(content) as [Describe],TheDate as BeginDate from TBDiary where Content like "%s") order by begindate

-- #204 TDicList.OpenSchedulesAndDiary without diary, all plans
(select id,Acctid,[type],[describe],begindate from tbschedule where [type]>1) union (select id,0 as Acctid,1 as [type],cstr(content) as [Describe],TheDate as BeginDate from TBDiary where id=-1) order by begindate

-- #205 TDicList.OpenGoalAccts, GoalID -1
 select * from TBGoalAcctRelation 

-- #206 TDicList.OpenGoalAccts, one goal
 select * from TBGoalAcctRelation where GoalID = %d

-- #207 TDicList.OpenActiveAcctsWithGroups
select e.* ,iif(isnull(f.groupid),-1,f.groupid) as Groupid ,h.name as groupname from  ((select a.*,b.name as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b,  TBCurrency as c  where a.AcctType=b.ID and a.CurrType=c.TransObjID  and a.writeoff=0  and a.HideFlag=0 and a.Finished=0 ) e  left join TBAcctRelation f on e.id=f.acctid)  left join TBAcctGroup h on f.groupid=h.id order by groupid ,e.name

-- #208 TDicList.OpenAcctsByKindGroup (alias groupid used again in the same select)
select a.*,a.name as acctname,switch(accttype=1,1,accttype in (2,3,4,5),2 ,accttype in  (8,9,10,12,14,15),3,accttype=7,4,accttype=11,5,accttype=6,6,accttype=13,7) as groupid, switch(groupid =1,"现金",groupid =2,"银行存款",groupid =3,"投资",groupid =4,"重大资产", groupid =5,"家居物品",groupid =6,"借款与贷款",groupid =7,"保险") as groupname ,b.name as TypeName, c.ChineseName from TBStdAcct as a,TBAcctType as b, TBCurrency as c  where a.AcctType=b.ID and a.CurrType=c.TransObjID  and a.writeoff=0 and a.HideFlag=0 and a.Finished=0  

-- #209 TDicList.OpenGroupedAcctsOfTypes (%s = comma list of kinds)
select groupid,acctid,b.name as groupname,c.name as acctname from  TBAcctRelation a ,TBAcctGroup b,TbStdAcct c where a.groupid=b.id and a.acctid=c.id  and c.writeoff=0 and c.hideflag=0 and c.Accttype in (%s) order by a.groupid,a.acctid

-- #210 TDicList.OpenHiddenAccts
select ID,Name from TBStdAcct where hideflag > 0

-- #211 TDicList.OpenOptionalSecurities
select b.TransObjID,b.SecuCode,b.SecuName,b.SecuType,CStr(b.SecuType) as SecuTypeName,b.SecuCode + " " + b.SecuName as ObjName from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid and b.IsOptional=1

-- #212 TDicList.OpenOptionalFunds
select TransObjID, Code + " " + FullName as ObjName from TBOpenFund where IsOptional=1

-- #213 FillTransTypeStrings / FillNonIncExpTransTypes
select * from TBTransType

-- #214 GetFirstTransDate
select Min(TDate) as MDate From TBTransAction

-- #215 GetLastTransDate
select Max(TDate) as MDate From TBTransAction

-- #216 GetPendingOrderBuySum
SELECT SUM(a.fsum) as fsum FROM (SELECT SUM(ABS(Sum2)) as fsum FROM TBTransaction WHERE TransType in (60,61,62,63,66,67,68) and AcctNo2=%d GROUP BY TransBID HAVING COUNT(TransBID)=1) as a

-- #217 TPersonOrg.Load
select * from TBPerson where ID=%d

-- #218 TPersonOrg.Save: update
Update TbPerson Set Name="%s",[Type]=%d,Address="%s",[Connect]="%s",Birth=#%s#,Sex=%d,Icon=%d where ID=%d

-- #219 TPersonOrg.Save: insert
Insert Into TBPerson ([Name],[Type],Address,[Connect],Birth,Sex,Icon) values("%s",%d,"%s","%s",#%s#,%d,%d)

-- #220 TPersonOrg.Save: new ID
select max(id) as Mid from TBPerson

-- #221 TPersonOrg.Delete
delete * from TBPerson where ID=%d

-- #222 TPersonOrg.NameExists
select id from TbPerson where id<>%d and Name="%s"

-- #223 TPersonOrg.IsReferenced (table and column from the fixed list of IsUsed)
select count(*) as Total from %s where %s=%d

-- #224 TStdTransaction.Load and Save existence test (%s = header table)
select * from %s where ID=%d

-- #225 TStdTransaction.LoadStatements (%s = line table)
select * from %s where TransId=%d order by ID

-- #226 TStdTransaction.Save: update header (dates in double quotes; %S = %s)
Update %s set TransType=%d,Price=%s,PersonID=%d ,Description="%s" ,FIID="%s",Commission=%s,Commission2=%s,TotalFee=%s ,TDate="%S" ,UpdateTime="%S" ,TransBID=%d, ChargeMode=%d,FiscalFee=%s,TransFee=%s,TackFee=%s where ID=%d

-- #227 TStdTransaction.Save: insert header
Insert into %s (TransType,Price,PersonID,Description,FIID,Commission,Commission2,TotalFee,TDate,UpdateTime,TransBID,ChargeMode,FiscalFee,TransFee,TackFee) values (%d,%s,%d,"%s","%s",%s,%s,%s,"%s","%s",%d,%d,%s,%s,%s)

-- #228 TStdTransaction.Save: new header ID
select Max(ID) as MaxID from %s

-- #229 TStdTransaction.Save: delete the old lines
delete * from %s where TransId=%d

-- #230 TStdTransaction.Save: insert one line
Insert into %s (TransID,AcctID,CategoryID,TransObjectID,Amount,Cost,ESum,TransDate,Description) values(%d,%d,%d,%d,%s,%s,%s,"%s","%s")

-- #231 TStdTransaction.Save: category, accounts, objects and sums of the header
Update %s set CategoryID=%d,AcctNo1=%d,AcctNo2=%d,Sum1=%s,Sum2=%s,AssetID1=%d,AssetID2=%d where ID=%d

-- #232 TStdTransaction.Delete: lines (two blanks after Delete)
Delete  from %s where TransId=%d

-- #233 TStdTransaction.Delete: header
Delete from %s where Id=%d

-- #234 TStdTransaction.LoadByID: kind of the row
select * from %s where Id=%d

-- #235 companion's second writer: insert header
Insert into %s (TransType,Price,PersonID,Description,FIID,Commission,TotalFee,TDate,UpdateTime) values (%d,%s,%d,"%s","%s",%s,%s,"%s","%s")

-- #236 companion's second writer: update header
Update %s set TransType=%d,Price=%s,PersonID=%d ,Description="%s" ,FIID="%s",Commission=%s,TotalFee=%s ,TDate="%S" ,UpdateTime="%S"  where ID=%d

-- #237 TIncExp.SetCategory
select CType from TBCategory where ID=%d

-- #238 TReconcile.GetOldBalance, new transaction ("=" suffix)
Select Sum(Amount) as Bala  from TBStatement where CategoryID<>71 and CategoryID<>76 and AcctID=%d and TransObjectID=%d and (Transdate<=#%s# )

-- #239 TReconcile.GetOldBalance, stored transaction
Select Sum(Amount) as Bala  from TBStatement where CategoryID<>71 and CategoryID<>76 and AcctID=%d and TransObjectID=%d and (Transdate<#%s#  or(Transdate=#%s# and TransId<%d))

-- #240 TFixedDepositMature.Delete / TMoneyMature.Delete: accounts of the lines reopened
update TBStdAcct Set Finished=false where ID in (select acctID from TBStatement where TransID=%d)

-- #241 TStockTrans Save tail: capital account and currency
select CAcct,CurrType from TBStdAcct Where ID=%d

-- #242 TStockTrans members' Save: capital account
select  CAccT from TBStdAcct  where ID=%d

-- #243 TExertionRight.Save: cash currency
select CurrType from TBStdAcct where ID=%d

-- #244 TDebtLend.Save / TDebtwithdrawal.Save: loan balance of the other transactions
select Sum(Amount) as Bala  from TBStatement where AcctId=%d and TransObjectId=%d and TransID<>%d

-- #245 TDebtLend.Save: ItemID (always the recorded header table)
update TBTransaction set ItemID=%d where ID=%d

-- #246 TTranslList.OpenCashTransList
SELECT e.*, IIf(e.transtype In (1,2),g.cname,iif(xx>0,f.name+"|"+e.transname,e.transname)) AS CategoryName FROM ((select a.ID,a.ID as TransId, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX,  AcctNO1,AcctNO2,  Description, TransType, PersonID,FIID,Tdate as TransDate, %d as AID, CategoryID ,AssetID1 ,AssetID2,Sum1 ,Sum2, iif(AcctNO1=AID and AssetID1=%d and Sum1>0,Sum1, iif(AcctNO2=AID and AssetID2=%d and Sum2>0,Sum2,NULL)) as Inc,  iif(AcctNO1=AID and AssetID1=%d and Sum1<0,abs(Sum1), iif(AcctNO2=AID and AssetID2=%d and Sum2<0,abs(Sum2),NULL)) as Exp , iif(isnull(Inc) or Inc=0,-Exp,Inc)  as Iterbala ,b.Name as TransName  FROM TBTransaction AS a, TBTransType as b WHERE  (a.AcctNo1=%d or a.AcctNo2=%d) and  a.TDate>=#%s# and a.TDate<=#%s# and a.TransType=b.ID and (a.TransType not in (62, 63, 68))) e  LEFT JOIN tbStdacct AS f ON e.XX = f.ID) LEFT JOIN TBCategory AS g ON e.CategoryID = g.ID ORDER BY e.transdate,e.id

-- #247 TTranslList.OpenInvestTransList
SELECT a.ID, %d as AcctID, TDate as Transdate, iif(AcctNo1<>AcctID and AcctNo1>0,a.AcctNo1 , iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=%d,AssetID1,iif(AcctNo2=AcctID,AssetID2,null)) as TransObjectID, iif(TransType=64,abs(Sum1)*Commission,(iif((TransType >=11 and TransType<=32)or(TransType >=60 and TransType<=65 and TransType<>64)or(TransType=69) ,abs(Sum1),Null))) AS Quantity,abs(iif((TransType>=11 and TransType<=32)or(TransType >=60 and TransType<=65)or(TransType=69),Sum2,iif(AcctNo1=AcctID,Sum1,Sum2))) as AMT,  TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID,  Price,a.Description, PersonID, iif(TransType=64,0,a.Commission) as Commission, TotalFee, FIID, iif((TransType >=11 and TransType<=32)or(TransType >=60 and TransType<=65)or(TransType=69) ,iif(a.AcctNo2=AcctID,0,a.AcctNo2),iif(AcctNo1<>AcctID,AcctNo1,iif(a.AcctNo2=AcctID,0,a.AcctNo2))) as CAcct,b.Name as TransName FROM TBTransaction AS a , TBTransType as b , TBStdAcct as c WHERE a.TransType=b.Id and c.id=%d and (AcctNo1=%d or AcctNo2=%d)   and (  (c.AcctType=9 and a.TransType not in (62, 63))or(c.AcctType=8 and a.TransType not in (62, 68))or(c.AcctType=10 and a.TransType not in (63))) and TDate>=#%s# and TDate<=#%s# ORDER BY Tdate, a.ID

-- #248 TTranslList.OpenFixedDepositTransList
SELECT a.ID, %d as AcctID, TDate as Transdate, AssetID1 as TransObjectID,iif(AcctNo1=AcctID,iif(AcctNo1=AcctNo2,0,sum1),iif(AcctNo2=AcctID,Sum2,0)) AS Corpus,  iif(Corpus>0,Corpus,0) as Inc, iif(Corpus<0,abs(Corpus),0) as Decr, iif(Sum2<>0,abs(Sum2)-abs(Sum1),0) AS Interest,   TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.categoryID, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1<>AcctID,AcctNo1,AcctNo2) AS CAcct, Description,PersonID,  FIID ,b.Name as TransName,c.ASum as Iterbala FROM TBTransaction AS a , TbtransType as B , (select TransID ,Sum(Amount) as ASum From TBStatement where TransDate>=#%s# and TransDate<=#%s# and AcctId=%d Group By TransID) as c  WHERE a.TransType=b.Id and c.TransId=a.ID and  (AcctNo1=%d or AcctNo2=%d) and a.TDate>=#%s# and a.TDate<=#%s#   Group by iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,a.AcctNo2) ,TransType, b.Name,Tdate,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.categoryID, Description, PersonID,FIID, a.ID,c.ASum ORDER BY  [Tdate], [a.ID]

-- #249 TTranslList.OpenDebtTransList
SELECT a.ID,b.ID as TransID, %d as AcctID, TDate as Transdate, AssetID1 as TransObjectID,abs(c.ASum) AS Corpus, (c.ASum) AS IterBala,iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(c.ASum>0,c.ASum,0) as Inc, iif(c.ASum<0,abs(c.ASum),0) as Decr,  abs(d.ISum) AS Interest,   TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,d.ISum,categoryID, iif(AcctNo1<>AcctID,AcctNo1,AcctNo2) AS CAcct, Description,PersonID, Inc+Decr+iif(isNull(Interest),0,Interest) as Charge, FIID ,b.Name as TransName FROM ((TBTransaction AS a  left join TBTransType as b on b.ID=a.TransType) left join (select TransID ,Amount as ASum From TBStatement where TransDate>=#%s# and TransDate<=#%s# and AcctId=%d ) as c on c.TransID=a.ID) left join (select TransID ,Amount as ISum From TBStatement where TransDate>=#%s# and TransDate<=#%s# and AcctId=-1 and categoryID in(52,53) ) as d on d.TransID=a.ID  WHERE (AcctNo1=%d or AcctNo2=%d)and a.TDate>=#%s# and a.TDate<=#%s#  ORDER BY  [Tdate], [a.ID] 

-- #250 TTranslList.OpenAssetTransList
SELECT a.ID, %d as AcctID, Tdate as Transdate,iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX,  iif((AcctNo1=AcctId)and(Sum1>0),Sum1,iif((AcctNo2=AcctId)and(Sum2>0),Sum2,0)) as Inc, iif((AcctNo1=AcctId)and(Sum1<0),abs(Sum1),iif((AcctNo2=AcctId)and(Sum2<0),abs(Sum2),0)) as Decr, iif((AcctNo1=AcctId),Sum1,iif((AcctNo2=AcctId),Sum2,0)) as IterBala,iif((AcctNo1=AcctId)and (AcctNo2>0),-Sum2,iif((AcctNo2=AcctId)and (AcctNo1>0),-Sum1,0)) as AMT,  TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID, Description, PersonID,  FIID ,b.Name as TransName FROM TBTransaction AS a,TBTransType as B WHERE b.id=a.TransType and (AcctNo1=%d or AcctNo2=%d)  and a.TDate>=#%s# and a.TDate<=#%s# ORDER BY [Tdate], [a.ID]

-- #251 TTranslList.OpenPracTransList
SELECT a.ID,%d as AcctID, Tdate as Transdate, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=AcctID,AssetID1,iif(AcctNo2=AcctID,AssetID2,null)) as TransObjectID,Sum1 AS Quantity, abs(Sum2) AS AMT,  TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID,  Price,  Description,  PersonID,   FIID,b.Name as TransName , iif(TransType >39 and TransType<40 ,AcctNo2,NULL) as CAcct FROM TBTransaction AS a ,TBTransType as b WHERE b.ID=a.TransType and (AcctNo1=%d or AcctNo2=%d )  and a.TDate>=#%s# and a.TDate<=#%s# ORDER BY  [Tdate], [a.ID]

-- #252 TTranslList.OpenExchangeTransList
SELECT  a.ID, %d as AcctID, a.Tdate as TransDate,  TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=AcctID and Sum1<0,AssetID1,iif(AcctNo2=AcctID and Sum2<0,AssetID2,Null)) as OutCurr,iif(AcctNo1=AcctID and Sum1>0,AssetID1,iif(AcctNo2=AcctID and Sum2>0,AssetID2,Null)) as InCurr, iif(AcctNo1=AcctID and Sum1<0,abs(Sum1),iif(AcctNo2=AcctID and Sum2<0,abs(Sum2),Null)) as OutSum, iif(AcctNo1=AcctID and Sum1>0,abs(Sum1),iif(AcctNo2=AcctID and Sum2>0,abs(Sum2),Null)) as InSum,iif(AcctNo1=AcctID and AcctNo2<>AcctID,AcctNo2,iif(AcctNo2=AcctID and AcctNo1<>AcctID,AcctNo1,Null)) AS CAcct,Price,  abs(Price) as absPrice , Description, PersonID,b.Name as TransName FROM TBTransaction AS a,TBTransType as b WHERE a.TransType=b.ID and (a.TransType not in (62, 63)) and ( a.AcctNo1=%d or a.AcctNo2=%d) and a.TDate>=#%s# and a.TDate<=#%s# ORDER BY  Tdate, a.ID

-- #253 TTranslList.OpenInsureTransList
SELECT a.ID, %d as AcctID, Tdate as Transdate,iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, c.ASum as Iterbala, iif(AcctNo2=AcctId,abs(Sum1),iif(Sum1>0,Sum1,0)) as Inc, iif(AcctNo2=AcctId,0,iif(Sum1<0,abs(Sum1),0)) as Decr,   TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.categoryID, Description,  PersonID,  FIID, (AcctNo2 ) AS CAcct,b.Name as TransName FROM TBTransaction AS a,TBTransType as b, (select TransID ,Sum(Amount) as ASum From TBStatement where TransDate>=#%s# and TransDate<=#%s# and AcctId=%d Group By TransID) as c  WHERE b.Id=a.TransType and c.TransId=a.ID and (AcctNo1=%d or AcctNo2=%d)  and a.TDate>=#%s# and a.TDate<=#%s#  Group by iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,a.AcctNo2) ,TransType, b.Name,Tdate,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.categoryID,Description, PersonID,FIID, a.ID,c.ASum  ORDER BY  [Tdate], [a.ID]

-- #254 TTranslList.OpenGoldTransList
SELECT a.ID, %d as AcctID, TDate as Transdate, iif(AcctNo1<>AcctID and AcctNo1>0,a.AcctNo1 , iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=%d,AssetID1,iif(AcctNo2=AcctID,AssetID2,null)) as TransObjectID, iif(TransType >=53 and TransType<=56 ,abs(Sum1),Null) AS Quantity,abs(iif((TransType>=53 and TransType<=56),Sum2,iif(AcctNo1=AcctID,Sum1,Sum2))) as AMT,  TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID,  Price,Description, PersonID, Commission, TotalFee, FIID, iif((TransType >=11 and TransType<=32)or((TransType >=60 and TransType<=63)) ,iif(a.AcctNo2=AcctID,0,a.AcctNo2),iif(AcctNo1<>AcctID,AcctNo1,iif(a.AcctNo2=AcctID,0,a.AcctNo2))) as CAcct,b.Name as TransName FROM TBTransaction AS a , TBTransType as b   WHERE a.TransType=b.Id and (AcctNo1=%d or AcctNo2=%d)   and TDate>=#%s# and TDate<=#%s# ORDER BY Tdate, a.ID

-- #255 TTranslList.OpenMoneyProductTransList
 SELECT a.transId,a.AcctID,a.TransObjectID,a.transdate,b.Name as AcctName,c.TransType, d.Name as TransName,c.Description,iif(c.AcctNo1=a.AcctID,AcctNo2,AcctNo1) as CAcct, iif(c.AcctNo1=a.AcctID,abs(c.Sum2),abs(c.Sum1)) as TransSum, c.Sum1+c.SUm2 as Income  from (((TBstatement as a left join TBstdacct as b on a.AcctId=b.ID) left join TBTransaction as C on a.transID=c.id) left join TBTransType as d on c.TransType=d.ID)  where b.AcctType=15 and a.CategoryID=0

-- #256 TFinanceOrderBuy.Save: new chain row
INSERT INTO TBTransactionB(SavingRate) VALUES(0)

-- #257 TFinanceOrderBuy.Save: chain ID
SELECT MAX(ID) as maxid FROM TBTransactionB

-- #258 TFundOrderInterest.Save: saving rate of the chain
update TBTransactionB set SavingRate=%s where ID=%d

-- #259 TFundOrderInterest.Load: saving rate
select * from TBTransactionB where ID=%d

-- #260 TStdOrderyMarkBuy.Delete (chain deletion): TransBID of the row
Select * from %s where Id=%d

-- #261 chain deletion: rows of the chain, newest first
Select * from %s where TransBId=%d order by id desc

-- #262 chain deletion: lines of one row
Delete  from %s where TransId=%d

-- #263 chain deletion: one header row
Delete from %s where Id=%d

-- #264 chain deletion: the chain row
Delete from TBTransactionB WHERE ID=%d

-- #265 TFinanceMarkBuyOperat.Load: steps of the chain
select * from %s where TransBID=%d

-- #266 TStdAcct.Save: new ID
select Max(ID) as MID from TBStdAcct

-- #267 TStdAcct.CreateByID / GetAcctType
select AcctType from TBStdAcct where ID=%d

-- #268 TStdAcct.Load
select * from TBStdAcct where ID=%d

-- #269 TStdAcct.Load: group memberships
select GroupID from TBAcctRelation where AcctId=%d

-- #270 TStdAcct.Load: bank details
select * from TBAcctDetail where AcctId=%d

-- #271 TStdAcct.Load: online state
select * from TBAcctState where AcctId=%d

-- #272 TCreditCardAcct.Load
select  * from TBCreditCardAcct  where AcctID=%d

-- #273 TAssetAcct.Load
select  * from TBAssetAcct  where AcctID=%d

-- #274 TSecurityAcct.Load / Save existence test
select * from TBSecurityAcct where AcctID=%d

-- #275 TStdAcct.Save / NameExists: duplicate name test
select * from TBStdAcct where Name="%s" and id<>%d

-- #276 TStdAcct.Save: update
update TBStdAcct set Name="%s",AcctType=%d,cacct=%d,CurrType=%d,Description="%s",Owner=%d,HideFlag=%d,writeoff=%d where Id=%d

-- #277 TStdAcct.Save: memberships rewritten (trailing blank)
delete from TbAcctRelation where AcctID=%d 

-- #278 TStdAcct.Save: insert
insert into TBStdAcct(Name,AcctType,cacct,CurrType,Description,Owner,HideFlag,Finished,writeoff) values("%s",%d,%d,%d,"%s",%d,%d,%s,%d)

-- #279 TStdAcct.Save: bank-detail row exists?
select * from TBAcctDetail where AcctID=%d

-- #280 TStdAcct.Save: update bank details (Rate %f, IsOnline True/false)
Update TBAcctDetail set InstitutionID=%d,AcctNo="%s",CardNo="%s",ClientNo="%s",Rate=%f,Contact="%s",Tele="%s",BankID=%d,IsOnline=%s,[Password]="%s",[Note]="%s" where AcctID=%d

-- #281 TStdAcct.Save: insert bank details
Insert into TBAcctDetail (AcctID,InstitutionID,AcctNo,CardNo,ClientNo,Rate,Contact,Tele,BankID,IsOnline,[Password],[Note]) values(%d,%d,"%s","%s","%s",%f,"%s","%s",%d,%s,"%s","%s")

-- #282 TStdAcct.Save: online-state row exists?
select * from TBAcctState where AcctID=%d

-- #283 TStdAcct.Save: update online state (date in double quotes)
update TBAcctState set LastDownloadDate="%s",OnlineBalance=%s  where AcctID=%d

-- #284 TStdAcct.Save: insert online state
insert into TBAcctState (AcctID,LastDownloadDate,OnlineBalance) values(%d,"%s",%s)

-- #285 TStdAcct.Save: one membership (%s = group ID text)
Insert into TbAcctRelation (AcctID,GroupID) values (%d,%s)

-- #286 TCreditCardAcct.Save: row exists?
select * from TBCreditCardAcct where AcctID=%d

-- #287 TAssetAcct.Save: row exists?
select * from TBAssetAcct where AcctID=%d

-- #288 TCreditCardAcct.Save: update
update TBCreditCardAcct set Limited=%s  where AcctID=%d

-- #289 TCreditCardAcct.Save: insert
insert into TBCreditCardAcct (AcctID,Limited) values(%d,%s)

-- #290 TAssetAcct.Save: update
update TBAssetAcct set AssetName="%s",AssetValue=%s,AssetCalueCurrency=%d,AssetType=%d,DebtAcctID=%d  where AcctID=%d

-- #291 TAssetAcct.Save: insert
insert into TBAssetAcct (AcctID,AssetName,AssetValue,AssetCalueCurrency,AssetType,DebtAcctID) values(%d,"%s",%s,%d,%d,%d)

-- #292 TSecurityAcct.Save: update
update TBSecurityAcct set code1="%s",code2="%s",SecuAcctType=%d where AcctID=%d

-- #293 TSecurityAcct.Save: insert
insert into TBSecurityAcct (AcctID,code1,code2,SecuAcctType) values(%d,"%s","%s",%d)

-- #294 TStdAcct.Delete 1: lines of every recorded transaction naming the account
delete From TBstatement where TransId in (select id From TBTransaction where AcctNo1=%d or AcctNo2=%d)

-- #295 TStdAcct.Delete 2: those transactions
delete From TBTransaction where AcctNo1=%d or AcctNo2=%d

-- #296 TStdAcct.Delete 3: the account row
delete from TBStdAcct where ID=%d

-- #297 TStdAcct.Delete 4-5: %s = TBAcctState, TBAcctDetail, then the kind table (TBCreditCardAcct, TBDepositAcct, TBDebtAcct, TBSecurityAcct, TBInsure)
delete from %s where AcctID=%d

-- #298 TStdAcct.Delete 6: memberships
delete from TBAcctRelation where AcctID=%d

-- #299 TStdAcct.Delete 7: the account's own plans
delete from TBSchedule where AcctId =%d

-- #300 TStdAcct.Delete 8: plans whose planned transaction touches the account
delete from TBSchedule where PlanTransId In(select id from TBPlanTransaction where id In (select TransID from TBPlanstatement where AcctID=%d))

-- #301 TStdAcct.Delete 9: planned transactions
delete from TBPlanTransaction where id In (select TransID from TBPlanstatement where AcctID=%d)

-- #302 TStdAcct.Delete 10: planned lines
delete From TBPlanstatement where  AcctID=%d

-- #303 TStdAcct.Delete 11 / WriteOff 4: settled transactions
delete from TBOldTransaction where id In (select TransId from TBOldstatement where AcctID=%d)

-- #304 TStdAcct.Delete 12 / WriteOff 4: settled lines
delete From TBOldStatement where  AcctID=%d

-- #305 TStdAcct.Delete 13 / WriteOff 5: the account's trading fees
delete from TBAcctTransFee where AcctID=%d

-- #306 TStdAcct.Delete 14: reminder settings (trailing blank)
delete from TBRemindSetting where ObjectID =%d 

-- #307 TCreditCardAcct.Delete
delete from TBCreditCardAcct where AcctID=%d

-- #308 TAssetAcct.Delete
delete from TBAssetAcct where AcctID=%d

-- #309 TSecurityAcct.Delete
delete from TBSecurityAcct where AcctID=%d

-- #310 TStdAcct.WriteOff 1
update TBStdAcct set WriteOff=1 where ID=%d

-- #311 TStdAcct.WriteOff 2: own plans end
update TBSchedule set Endflag=true where AcctID=%d

-- #312 TStdAcct.WriteOff 3: plans touching the account end
update TBSchedule set EndFlag=true where PlanTransId In(select id from TBPlanTransaction where id In (select TransID from TBPlanstatement where AcctID=%d))

-- #313 TStdAcct.GetFinished
select Finished from TBStdAcct where ID=%d

-- #314 TStdAcct.SetFinished (-1/0)
update TBStdAcct set Finished=%s where ID=%d

-- #315 TStdAcct.GetAcctName
select  name from TBStdAcct where ID=%d

-- #316 AcctExists
select name from TBStdAcct where ID=%d

-- #317 TStdAcct.GetAcctCurrType
select CurrType from TBStdAcct where ID=%d

-- #318 TStdAcct.GetLastTransDate (trailing blank)
SELECT max(TransDate) as lastdate from TBStatement where acctid = %d 

-- #319 TStdAcct.GetCapitalBalance
Select Sum(Amount) as Bala from TBStatement where Transdate<#%s# and AcctID=%d and TransObjectID=%d

-- #320 TStdAcct.OpenBalanceFlow, account with a capital account (alias IterBala used again)
select b.Transdate,b.TransID,Sum(iif(b.TransObjectID<>%d or (a.TransType=65 and b.CategoryID=23), 0,b.Amount)) as IterBala ,iif(IterBala>0,IterBala,0) as inc,iif(IterBala<0,abs(IterBala),0) as Exp from TBTransaction a, TBStatement b where a.id=b.transid and (b.AcctID=%d or b.AcctID=%d)  and b.TransDate>=#%s# and b.TransDate<=#%s# group by b.Transdate,b.TransID order By b.Transdate,b.TransID 

-- #321 TStdAcct.OpenBalanceFlow, other accounts
select Transdate,TransID,Sum(iif(TransObjectID=%d,Amount,0)) as IterBala ,iif(IterBala>0,IterBala,0) as inc,iif(IterBala<0,abs(IterBala),0) as Exp  from TBStatement a, TBTransaction b where a.transid=b.id and AcctID=%d   and TransDate>=#%s# and TransDate<=#%s# and a.CategoryID not in (71,76) and (a.CategoryID not in (22, 23) or b.TransType<>65) group by Transdate,TransID order By Transdate,TransID 

-- #322 TDebtAcct.Load / Save existence test
select * from TBDebtAcct where AcctID=%d

-- #323 TDebtAcct.Load (AheadDays) / RefreshRepayPlan (the account's plan)
select * from TBSchedule where AcctID=%d

-- #324 TDebtAcct.Save: stored loan
update TBDebtAcct set Creditor=%d,Cautionern=%d,AssetAcctID=%d where AcctID=%d

-- #325 TDebtAcct.Save: new loan
insert into TBDebtAcct (AcctID,Creditor,Cautionern,PayFreq,PayMode,BeginDate,EndDate,AssetAcctID,CorpusSum,Times,AnnualRate,PaySum,PaidTimes,Remainsum) values(%d,%d,%d,%d,%d,#%s#,#%s#,%d,%s,%d,%d,%s,%d,%s)

-- #326 TDebtAcct.Delete: loan row
delete from TBDebtAcct where AcctID=%d

-- #327 TDebtAcct.Delete: plans
delete from TBSchedule where AcctID=%d

-- #328 TDebtAcct.GetRates: rate history
select * from TBDebtRate where AcctID=%d order by TDate

-- #329 TDebtAcct.SaveRate: row exists?
select * from TBDebtRate where AcctID=%d and TDate=#%s#

-- #330 TDebtAcct.SaveRate: update
update TBDebtRate set Rate=%d where AcctID=%d and TDate=#%s#

-- #331 TDebtAcct.SaveRate: insert
insert into TBDebtRate(AcctID,TDate,Rate) values(%d,#%s#,%d)

-- #332 TDebtAcct.DeleteRate
delete from TBDebtRate where AcctID=%d and TDate=#%s#

-- #333 TDebtAcct.GetLastPayDate (%s = "37,38")
select [TDate] as LastDate from TBTransaction where AcctNo1=%d and TransType in (%s) order by [TDate] Desc

-- #334 TDebtAcct.SetAnnualRate
update TBDebtAcct set AnnualRate=%d where AcctID=%d

-- #335 TDebtAcct.SetCorpusSum
update TBDebtAcct set CorpusSum=%s,RemainSum=%s where AcctID=%d

-- #336 TDebtAcct.SetTimes
update TBDebtAcct set Times=%d,EndDate=#%s# where AcctID=%d

-- #337 TDebtAcct.SetTimesAndRemain
update TBDebtAcct set Times=%d, PaidTimes=%d, EndDate=#%s# where AcctID=%d

-- #338 TDebtAcct.SetRemainTimes / DecRemainTimes
update TBDebtAcct set PaidTimes=%d where AcctID=%d

-- #339 TDebtAcct.SetPaySum
update TBDebtAcct set PaySum=%s where AcctID=%d

-- #340 TDebtAcct.SetRemainSum
update TBDebtAcct set RemainSum=%s where AcctID=%d

-- #341 TDebtAcct.SetPayFreq
update TBDebtAcct set PayFreq=%d,EndDate=#%s# where AcctID=%d

-- #342 TDebtAcct.SetBeginDate
update TBDebtAcct set BeginDate=#%s#,EndDate=#%s# where AcctID=%d

-- #343 TDebtAcct.SetPayMode
update TBDebtAcct set PayMode=%d where AcctID=%d

-- #344 TDebtAcct.ApplyPrepayment
update TBDebtAcct set RemainSum=%s,Times=%d,PaidTimes=%d,PaySum=%s where AcctID=%d

-- #345 TDebtAcct.GetPaidCount (%s = "37,38")
select count([ID]) as PaidTimes from TBTransaction where AcctNo1=%d and TransType in (%s)

-- #346 TDebtAcct.GetInterestSum (53, 52, account)
select Sum(Amount) as InterSum from TBStatement  where AcctID=-1  and CategoryID in(%d,%d) and TransID in (Select Id from TBTransAction where AcctNo1=%d) 

-- #347 TFixedDepositAcct.GetDefaultRate (linked HBRate)
select ARate from HBRate where CurrType=%d and DepoType=%d and DepoTime<=%d order by DepoTime Desc

-- #348 TFixedDepositAcct.Load / Save existence test
select * from TBDepositAcct where AcctID=%d

-- #349 TFixedDepositAcct.GetPlanScheduleID (Format turns %% into %)
select * from TBSchedule where AcctID=%d and [Describe] like "%%存取款计划%%"

-- #350 TFixedDepositAcct.GetRemindSchedule
select * from TBSchedule where AcctID=%d and [Describe] like "%%到期提醒%%"

-- #351 TFixedDepositAcct.Save: update (Yrate %g, TaxDeduct True/False)
update TBDepositAcct set Type=%d,term=%d,InitSum=%s,taxDeduct=%s,EndAmount=%s,BeginDate=#%s#,EndDate=#%s#,Yrate=%g,InformDate=%d,RemindFlag=%d where AcctID=%d

-- #352 TFixedDepositAcct.Save: insert
insert into TBDepositAcct (AcctID,type,term,InitSum,TaxDeduct,EndAmount,BeginDate,EndDate,Yrate,InformDate,RemindFlag) values(%d,%d,%d,%s,%s,%s,#%s#,#%s#,%g,%d,%d)

-- #353 TFixedDepositAcct.Delete
delete from TBDepositAcct where AcctID=%d

-- #354 TInsureAcct.Load / Save existence test
select * from TBInsure where AcctID=%d

-- #355 TInsureAcct.Load / Save: social-insurance row
select * from TBInsureAcctInfo where AcctID=%d

-- #356 TInsureAcct.Save: update policy (Booleans True/False)
update TBInsure set Owner=%d,Beneficiary=%d,Insurer=%d,Amount=%s,BeginDate=#%s#,EndDate=#%s#,Years=%d,Institution=%d,IsForLife=%s,InsureType=%d,AsSave=%s  where AcctID=%d

-- #357 TInsureAcct.Save: insert policy
insert into TBInsure (AcctID,Owner,Beneficiary,Insurer,Amount,BeginDate,EndDate,Years,Institution,IsForLife,InsureType,AsSave) values(%d,%d,%d,%d,%s,#%s#,#%s#,%d,%d,%s,%d,%s)

-- #358 TInsureAcct.Save / SavePremiumPlan: plans follow Finished (UPDATE with a join)
update TBSchedule a, TBStdAcct b  set a.EndFlag=b.Finished where a.AcctID=b.ID and b.ID=%d

-- #359 TInsureAcct.Save: update social-insurance details (texts not escaped; money %f)
update TBInsureAcctInfo set City="%s", NetFlag=%d, InsuranceCardNo="%s", Balance=%f ,PersonID="%s", IdentityCardNo="%s", JobDate=#%s#, Employment="%s", FirstInsuranceDate=#%s#,DeclareSalary=%f, PaySalary=%f, OverDate=#%s#, OverCausation="%s", LocateFlag=%d, Accrual=%f  where AcctID=%d

-- #360 TInsureAcct.Save: insert social-insurance details (texts not escaped)
insert into TBInsureAcctInfo (AcctID,City,NetFlag,InsuranceCardNo,Balance,PersonID,IdentityCardNo,JobDate,Employment,FirstInsuranceDate,DeclareSalary,PaySalary,OverDate,OverCausation,LocateFlag,Accrual) values(%d, "%s", %d, "%s", %f, "%s", "%s", #%s#, "%s", #%s#, %f, %f, #%s#, "%s",%d,%f)

-- #361 TInsureAcct.Delete: social-insurance row
delete from TBInsureAcctInfo where AcctID=%d

-- #362 TInsureAcct.Delete: policy row
delete from TBInsure where AcctID=%d

-- #363 TInsureAcct.UpdateBalanceCache: cash value (trailing blank)
select Sum(Amount) as ASUM from TBstatement where AcctID=%d 

-- #364 TInsureAcct.GetOnlineBalance
select * from TbAcctState where AcctID=%d

-- #365 TInsureAcct.GetPremiumPlan / SavePremiumPlan: the account's plan
select * from TBSchedule where AcctID=%d

-- #366 TSecurityAcct.GetIncomeSum
select Sum(iif(c.TransType not in(18,26,31,32) and a.ESum>0,a.Cost+a.ESum,0)) as Income,Sum(iif(c.TransType in(18,26,31,32),a.Cost+a.ESum,0)) as Interest  from (TBStdAcct AS b Left join TBStatement as a  on a.AcctID=b.ID) left join TBTransaction  as c on c.ID=a.TransID where b.ID=%d 

-- #367 TGoldAcct.GetIncomeSum: base text (formatted with the account)
select Sum(iif(a.ESum>0,a.Cost+a.ESum,0)) as Income  from (TBStdAcct AS b Left join TBStatement as a  on a.AcctID=b.ID) left join TBTransaction  as c on c.ID=a.TransID where b.ID=%d 

-- #368 TGoldAcct.GetIncomeSum with both dates
select Sum(iif(a.ESum>0,a.Cost+a.ESum,0)) as Income  from (TBStdAcct AS b Left join TBStatement as a  on a.AcctID=b.ID) left join TBTransaction  as c on c.ID=a.TransID where b.ID=%d  and a.transdate>=#%s#  and a.transdate<=#%s# 

-- #369 TStdGroup.Save: new ID
select Max(ID) as xID from TBAcctGroup

-- #370 TStdGroup.Load: group row
select * from TBAcctGroup where ID=%d

-- #371 TStdGroup.Load: bank details
select * from TBAcctDetail where GroupID=%d

-- #372 TStdGroup.Load: online state
select * from TbAcctState where GroupID=%d

-- #373 TStdGroup.Save: insert
insert into TBAcctGroup (Name) values ("%s")

-- #374 TStdGroup.Save: update
update TBAcctGroup set Name="%s" where ID=%d

-- #375 TStdGroup.Save: detail row exists?
select * from TBAcctDetail where GroupID=%d

-- #376 TStdGroup.Save: update bank details
update TBAcctDetail set InstitutionID=%d,BankID=%d,AcctNo="%s",CardNo="%s",ClientNo="%s",Rate=%f,Contact="%s",Tele="%s",IsOnline=%s,[Password]="%s",[Note]="%s" where GroupID=%d

-- #377 TStdGroup.Save: insert bank details
insert into TBAcctDetail(GroupID,InstitutionID,BankID,AcctNo,CardNo,ClientNo,Rate,Contact,Tele,IsOnline,[Password],[Note]) values(%d,%d,%d,"%s","%s","%s",%f,"%s","%s",%s,"%s","%s")

-- #378 TStdGroup.Delete: memberships
delete from TBAcctRelation where GroupID=%d

-- #379 TStdGroup.Delete: online state
delete from TbAcctState where GroupID=%d

-- #380 TStdGroup.Delete: bank details
delete from TBAcctDetail where GroupID=%d

-- #381 TStdGroup.Delete: group row
delete from TBAcctGroup where ID=%d

-- #382 TStdGroup.NameExists
select * from TBAcctGroup where Name="%s" and ID<>%d

-- #383 TStdGroup.LoadByName (name not escaped)
select * from TBAcctGroup where Name="%s"

-- #384 TStdGroup.GetBankInstitution
select * from TbPerson where Icon=%d

-- #385 TBalanceList.GetQuantityBefore: base text (all dates)
select Sum(Amount) as TSum from TBStatement where AcctID=%d and TransObjectID=%d 

-- #386 TBalanceList.GetQuantityBefore, before a point (TransID not 0)
select Sum(Amount) as TSum from TBStatement where AcctID=%d and TransObjectID=%d  and (Transdate<#%s# or(Transdate=#%s# and TransID<%d))

-- #387 TBalanceList.GetQuantityBefore, up to a date
select Sum(Amount) as TSum from TBStatement where AcctID=%d and TransObjectID=%d  and (Transdate<=#%s#)

-- #388 TBalanceList.GetCostBefore
select Sum(Cost) as TCost,Sum(Amount) as TQuant from TBStatement where AcctID=%d and TransObjectID=%d and(Transdate<#%s# or(Transdate=#%s# and TransID<%d))

-- #389 TBalanceList.RecalcCost Q1 (rows edited and posted through the data set)
select * from TBStatement where AcctID=%d and TransObjectID=%d and(Transdate>#%s# or(Transdate=#%s# and TransID>=%d)) order By Transdate,TransID

-- #390 TBalanceList.RecalcCost Q2 (rows edited and posted)
select * from TBStatement where TransID in (select TransID from TBStatement where AcctID=%d and TransObjectID=%d and(Transdate>#%s# or(Transdate=#%s# and TransID>=%d))) order By Transdate,TransID,ID

-- #391 TStdTransObject.CreateByID
select * from TBStdTransObject where TransObjid=%d

-- #392 TStdTransObject Load / Save base part
select * from TBStdTransObject where TransObjID=%d

-- #393 TCurrencyObj.Load / Save existence test
select * from TBCurrency where TransObjID=%d

-- #394 TSecuritiesObj.Load / Save existence test
select * from TBSecurities where TransObjID=%d

-- #395 TOpenFundObj.Load / Save existence test
select * from TBOpenFund where TransObjID=%d

-- #396 TNMarketBondObject.Load / Save existence test
select * from TBDebtObject where TransObjID=%d

-- #397 TPracObject.Load (alias CurrType carries CashOrBill)
select a.*,(select typename from tbpractype where id=a.type) as practypename,(select ChineseName from tbcurrency where transobjid=a.messureobjid) as Currname,(select CashOrBill from tbcurrency where transobjid=a.messureobjid) as CurrType from TBPracObj as a where a.TransObjID=%d

-- #398 TPracType.Load
select * from TBPracType where ID=%d

-- #399 Save base part: new object row
insert into TBStdTransObject(ObjectTypeID) values(%d)

-- #400 Save base part: new ID
select max(TransObjID) as id from TBStdTransObject

-- #401 TPracType.Save: row exists?
select * from TBPracType where id=%d

-- #402 TPracType.Save: new ID (trailing blank)
select max(id) as fid from tbpractype 

-- #403 Delete: prices of the object (not for goods)
delete from TBStdPrice where ObjectID=%d

-- #404 TCurrencyObj.Delete: detail row
delete from TBCurrency where TransObjID=%d

-- #405 TPracObject.Delete: detail row
delete from TBPracObj where  TransObjID=%d

-- #406 TSecuritiesObj.Delete: detail row
delete from TBSecurities where  TransObjID=%d

-- #407 TOpenFundObj.Delete: detail row
delete from TBOpenFund where  TransObjID=%d

-- #408 TNMarketBondObject.Delete: detail row
delete from TBDebtObject where  TransObjID=%d

-- #409 Delete base part: object row
Delete from TBStdTransObject where TransObjID=%d

-- #410 Delete base part: prices naming the object
Delete from TBStdPrice where ObjectID=%d or MessureObjectID=%d

-- #411 TPracType.Delete
delete from TBPractype where  ID=%d

-- #412 TPracObject.SetPracType
select TypeName from tbpractype where id=%d

-- #413 TPracObject.SetMessureObjID
select ChineseName,CashOrBill from tbCurrency where transobjid=%d

-- #414 ReplaceObjectRefs 1
Update TBTransaction Set AssetID1=%d where AssetID1=%d

-- #415 ReplaceObjectRefs 2
Update TBTransaction Set AssetID2=%d where AssetID2=%d

-- #416 ReplaceObjectRefs 3
Update TBStatement Set TransObjectID=%d where TransObjectID=%d

-- #417 TCurrencyObj.Save: update detail row
update TBCurrency set RMBPrice=%s,ChineseName="%s",EnglishAbbr="%s",CashOrBill=%d where TransObjID=%d

-- #418 TCurrencyObj.Save: insert detail row
insert into TBCurrency (TransObjID,RMBPrice,ChineseName,EnglishAbbr,CashOrBill) values(%d,%s,"%s","%s",%d)

-- #419 TPracObject.Save: update detail row
update TBPracObj set PracName="%s",Type=%d,Description="%s",[value]=%s,[InitValue]=%s,MessureObjID=%d where TransObjID=%d

-- #420 TPracObject.Save: insert detail row
insert into TBPracObj (TransObjID,PracName,Type,Description,[value],[InitValue],MessureObjID) values(%d,"%s",%d,"%s",%s,%s,%d)

-- #421 TSecuritiesObj.Save: update detail row (CurrType 0 unless type 11)
update TBSecurities set SecuName="%s",SecuCode="%s",SecuType=%d,Currtype=%d,IsOptional=%d where TransObjID=%d

-- #422 TSecuritiesObj.Save: insert detail row
insert into TBSecurities (TransObjID,SecuName,SecuCode,SecuType,Currtype,IsOptional) values(%d,"%s","%s",%d,%d,%d)

-- #423 TOpenFundObj.Save: update detail row
update TBOpenFund set FullName="%s",ShortName="%s",SGRate=%g,SHRate=%g,code="%s",CurrType=%d,IsOptional=%d where TransObjID=%d

-- #424 TOpenFundObj.Save: insert detail row
insert into TBOpenFund (TransObjID,FullName,ShortName,SGRate,SHRate,code,CurrType,IsOptional) values(%d,"%s","%s",%g,%g,"%s",%d,%d)

-- #425 TNMarketBondObject.Save: update detail row
update TBDebtObject set DebtName="%s",PubDate=#%s#,EndDate=#%s#,Rate=%g,PayDate1=#%s#,PayCost1=%s,PayDate2=#%s#,PayCost2=%s,PayType=%d,ParValue=%s,TaxFlag=%d,CurrType=%d where TransObjID=%d

-- #426 TNMarketBondObject.Save: insert detail row
insert into TBDebtObject (TransObjID,DebtName,PubDate,EndDate,Rate,PayDate1,PayCost1,PayDate2,PayCost2,PayType,ParValue,TaxFlag,CurrType) values(%d,"%s",#%s#,#%s#,%g,#%s#,%s,#%s#,%s,%d,%s,%d,%d)

-- #427 Save step 4: display name into TBStdTransObject.ObjName (escaped)
update TBStdTransObject set ObjName="%s" where TransObjID=%d

-- #428 TPracType.Save: update
update TBPracType set TypeName="%s" where id=%d

-- #429 TPracType.Save: insert
insert into TBPracType (TypeName) values("%s")

-- #430 TCurrencyObj.IsUsed
select sum(usesum) as allusesum from (select count(*) as usesum from TBBudget where CurrTypeID=%d union select count(*) as usesum from TBOldStatement where TransObjectID=%d union select count(*) as usesum from TBPlanStatement where TransObjectID=%d union select count(*) as usesum from TBStatement where TransObjectID=%d union select count(*) as usesum from TBStdAcct where CurrType=%d union select count(*) as usesum from TBSystem where ID=1 and NameValue="%d" union select count(*) as usesum from TBOpenFund where CurrType=%d union select count(*) as usesum from TBDebtObject where CurrType=%d union select count(*) as usesum from TBStdPrice where MessureObjectID=%d)

-- #431 TPracObject.IsUsed
select sum(usesum) as allusesum from (select count(*) as usesum from TBStatement where TransObjectID=%d)

-- #432 TSecuritiesObj.IsUsed (RemindType 3; funds 4, bonds 5)
select sum(usesum) as allusesum from (select count(*) as usesum from TBPlanStatement where TransObjectID=%d union select count(*) as usesum from TBOldStatement where TransObjectID=%d union select count(*) as usesum from TBStatement where TransObjectID=%d union select count(*) as usesum from TBRemindSetting where RemindType=3 and ObjectID=%d)

-- #433 TPracType.IsUsed
select sum(usesum) as allusesum from (select count(*) as usesum from tbpracobj where Type=%d union select count(*) as usesum from tbassetacct where AssetType=%d)

-- #434 TPracObject.NameExists
select * from TBPracObj where PracName="%s" and TransObjID<>%d

-- #435 TSecuritiesObj.CodeExists
select * from TBSecurities where SecuCode="%s" and TransObjID<>%d

-- #436 TOpenFundObj.CodeExists
select * from TBOpenFund where Code="%s" and TransObjID<>%d

-- #437 TNMarketBondObject.NameExists
select * from TBDebtObject where DebtName="%s" and TransObjID<>%d

-- #438 TCurrencyObj.NameExists (name suffixed as in Save)
select * from tbcurrency where chinesename="%s" and CashOrBill=%d and TransObjid<>%d

-- #439 TCurrencyObj.AbbrExists
select * from tbcurrency where EnglishAbbr="%s" and CashOrBill=%d and TransObjid<>%d

-- #440 TPracType.NameExists
select * from TBPracType where TypeName="%s" and id<>%d

-- #441 TSecuritiesObj.FindByCode
select TransObjid from TBSecurities where SecuCode="%s"

-- #442 TPrice.Save: object type
Select ObjectTypeID from TBStdTransObject where TransObjID=%d

-- #443 TPrice.Save / SaveSecuPrice: replaced rows of a currency pair
Delete * from TBStdPrice where ObjectID=%d and MessureObjectID=%d

-- #444 TPrice.Save / SaveSecuPrice: replaced rows of any other object
Delete * from TBStdPrice where ObjectID=%d

-- #445 TPrice.Save / SaveSecuPrice: insert the latest price
Insert into TBStdPrice (Pricedate,ObjectId,MessureObjectID,ObjectQuant,MessureQuant) values (#%s#,%d,%d,%s,%s)

-- #446 TPrice.Save: ID (largest, also when nothing was written)
select Max(ID) as MaxID from TBStdPrice

-- #447 TPrice.Save: security code
select SecuCode from TBSecurities where TransObjID=%d

-- #448 TPrice.Save: fund code
select Code from TBOpenFund where TransObjID=%d

-- #449 TPrice.Save step 6: delete the shared history row of that type, code and date
delete * from TBSecuPrice where ObjType=%d and SecuCode="%s" and Pricedate=#%s#

-- #450 TPrice.Save step 6 / SaveSecuPrice: insert the shared history row
insert into TBSecuPrice (SecuCode,Pricedate,Price,ObjectQuant,CurrType,ObjType) values("%s",#%s#,%s,%s,%d,%d)

-- #451 TPrice.LoadByDate: book's latest prices
Select * from TBStdPrice where Pricedate=#%s# and ObjectID=%d

-- #452 TPrice.LoadByDate: security history (linked)
Select * from TBSecuPrice where ObjType=%d and Pricedate=#%s# and SecuCode=(select SecuCode from TBSecurities where TransObjID=%d)

-- #453 TPrice.LoadByDate: fund history (linked)
Select * from TBSecuPrice where ObjType=%d and Pricedate=#%s# and SecuCode=(select Code from TBOpenFund where TransObjID=%d)

-- #454 TPrice.Delete (also TBondprice, TSecuritiesPrice_HB/_SB): shared history row
delete * from TBSecuPrice where Pricedate=#%s# and ((SecuCode=(select SecuCode from TBSecurities where TransObjID=%d) and ObjType=3) or (secucode=(select Code from TBOpenFund where TransObjID=%d) and ObjType=4))

-- #455 TCurrencyPrice.Delete / TPracPrice.Delete
delete * from TBSTdPrice where ObjectID=%d and MessureObjectID=%d

-- #456 TCurrencyPrice.LoadRate / TGoldPrice.LoadPrice
Select * from TBStdPrice where ObjectID=%d and MessureObjectID=%d

-- #457 PurgeFundPrices: book
Delete * From TBStdPrice  Where PriceDate<#%s#  And ObjectID in (select TransObjID From TBStdTransObject where ObjectTypeID=4)  And ObjectID in (select TransObjID From TBOpenFund)  And not (ObjectID in (select TransObjectID from TBStatement))

-- #458 PurgeFundPrices: shared history (4)
Delete * From TBSecuPrice  Where ObjType=%d  And PriceDate<#%s#  And SecuCode in  (SELECT Code FROM TBOpenFund  WHERE not (TransObjID in (select TransObjectID from TBStatement))  And TransObjID in (select TransObjID from TBStdTransObject where ObjectTypeID=4))

-- #459 PurgeSecuPrices: book
Delete * From TBStdPrice  Where PriceDate<#%s#  And ObjectID in (select TransObjID From TBStdTransObject where ObjectTypeID=3)  And ObjectID in (select TransObjID From TBSecurities where SecuType <> 0)  And not (ObjectID in (select TransObjectID from TBStatement))

-- #460 PurgeSecuPrices: shared history (3)
Delete * From TBSecuPrice  Where ObjType=%d  And PriceDate<#%s#  And SecuCode in  (SELECT SecuCode FROM TBSecurities  WHERE not (TransObjID in (select TransObjectID from TBStatement))  And TransObjID in (select TransObjID from TBStdTransObject where ObjectTypeID=3)  and SecuType <> 0)

-- #461 PurgeFundPricesBetween: book (EndDate, BeginDate)
Delete * From TBStdPrice  Where PriceDate<=#%s#  And PriceDate>=#%s#  And ObjectID in (select TransObjID From TBStdTransObject where ObjectTypeID=4)  And ObjectID in (select TransObjID From TBOpenFund)  And not (ObjectID in (select TransObjectID from TBStatement))

-- #462 PurgeFundPricesBetween: shared history
Delete * From TBSecuPrice  Where ObjType=%d  And PriceDate<=#%s#  And PriceDate>=#%s#  And SecuCode in  (SELECT Code FROM TBOpenFund  WHERE not (TransObjID in (select TransObjectID from TBStatement))  And TransObjID in (select TransObjID from TBStdTransObject where ObjectTypeID=4))

-- #463 PurgeSecuPricesBetween: book (EndDate, BeginDate)
Delete * From TBStdPrice  Where PriceDate<=#%s#  And PriceDate>=#%s#  And ObjectID in (select TransObjID From TBStdTransObject where ObjectTypeID=3)  And ObjectID in (select TransObjID From TBSecurities where SecuType <> 0)  And not (ObjectID in (select TransObjectID from TBStatement))

-- #464 PurgeSecuPricesBetween: shared history
Delete * From TBSecuPrice  Where ObjType=%d  And PriceDate<=#%s#  And PriceDate>=#%s#  And SecuCode in  (SELECT SecuCode FROM TBSecurities  WHERE not (TransObjID in (select TransObjectID from TBStatement))  And TransObjID in (select TransObjID from TBStdTransObject where ObjectTypeID=3)  and SecuType <> 0)

-- #465 TPriceMemory.Load
select a.TransObjID as ObjectID,b.MessureObjectID,b.MessureQuant,b.ObjectQuant,b.PriceDate from TBStdTransObject as a ,TBStdPrice as B  where b.ObjectID=a.TransObjID  order by b.priceDate desc

-- #466 TPriceMemory.SyncSecuPrices 1
delete * from TBStdprice where objectid in(select transobjid from TBStdTransObject where objecttypeid in (3,4))

-- #467 TPriceMemory.SyncSecuPrices 2: securities
insert into TbStdprice(pricedate,objectid,messurequant,messureobjectid,objectquant)SELECT a.pricedate, c.transobjid, a.price, a.currtype, a.objectquant FROM tbsecuprice AS a, (SELECT  secucode ,max(pricedate) as pricedate1 FROM tbsecuprice where objtype=3 group by secucode) AS b, TBSecurities AS c WHERE  a.objtype=3 and a.secucode=b.secucode and a.secucode=c.secucode and a.pricedate=b.pricedate1 ORDER BY a.secucode

-- #468 TPriceMemory.SyncSecuPrices 3: funds
insert into TbStdprice(pricedate,objectid,messurequant,messureobjectid,objectquant)SELECT a.pricedate, c.transobjid, a.price, a.currtype, a.objectquant FROM tbsecuprice AS a, (SELECT  secucode ,max(pricedate) as pricedate1 FROM tbsecuprice where objtype=4 group by secucode) AS b, TBOpenFund AS c WHERE a.objtype=4 and a.secucode=b.secucode and a.secucode=c.code and a.pricedate=b.pricedate1 ORDER BY a.secucode

-- #469 InitAcctObjBalance: the load SQL (%s = today)
select * from ( SELECT e.ObjectTypeID, F.* FROM (SELECT a.TransObjectID, a.AcctID, b.AcctType, b.CurrType,iif(isnull((select not AsSave  from TBInsure where AcctID=a.AcctID)),false, (select not AsSave from TBInsure where AcctID=a.AcctID)) as Zero, (Select chinesename from tbCurrency where id=b.currtype) AS currname, b.Name,iif((not zero) or isnull(zero),Sum(iif(a.TransType=65 and a.Categoryid=23, 0, a.Amount)),0) AS LastSum,  iif((not zero) or isnull(zero),Sum(a.Cost),0) AS LastCost, iif((not zero) or isnull(zero),(select Sum(iif(xxx.TransType=65 and yyy.CategoryID=23, 0, yyy.Amount)) from TBTransaction xxx, TBStatement yyy where xxx.id=yyy.TransID and yyy.AcctID=a.AcctID and yyy.TransObjectID=a.TransObjectID and yyy.Transdate<=#%s#),0) AS CurrenctSum, (select ObjName from TbStdTransObject where TransObjID=a.transobjectid) AS transname FROM (SELECT aaa.TransType,bbb.* FROM TBTransaction AS aaa, TBStatement AS bbb WHERE aaa.id=bbb.TransID ) AS a RIGHT JOIN TBStdAcct AS b ON a.AcctID = b.ID WHERE (((a.AcctID)<>-1 And Not (a.AcctID) Is Null)) GROUP BY a.TransObjectID, a.AcctID, b.AcctType, b.CurrType, b.Name) as F INNER JOIN TbStdTransObject as e ON f.TransObjectID =E.TransObjID order by ObjectTypeID) where CurrenctSum <> 0 or lastsum<>0

-- #470 TAcctObjBalance.GetOrAddItem: Counts of a new pair
select Assave from TBInsure where Acctid =%d

-- #471 TCheckBook.Settle: sums up to the settlement date
select a.*,(select AcctType from TBStdAcct where ID=A.AcctID) as AcctType,(select ObjectTypeID from TBStdTransObject where TransObjID=A.TransObjectID) as ObjType from (SELECT Sum(Amount) AS tAmount, Sum(Cost) AS tCost,AcctID,TransObjectID,Max(TransDate) AS MaxTransDate FROM TBStatement where (TransDate <=#%s#) and (Acctid >0)  GROUP BY AcctID,TransObjectID) as A

-- #472 TCheckBook.Settle: delete lines (trailing blank)
Delete FROM TBStatement where TransDate <=#%s# 

-- #473 TCheckBook.Settle: delete headers (trailing blank)
Delete FROM TBTransaction where TDate <=#%s# 

-- #474 OpenSavingRates (linked HBRate)
select * from HBRate

-- #475 GetSavingRate
select ARate from HBRate where Currtype=%d and Depotype=%d and Depotime=%d

-- #476 SetSavingRate: row exists?
select * from HBRate where CurrType=%d and DepoType=%d and DepoTime=%d

-- #477 SetSavingRate: update
update HBRate set ARate=%d where CurrType=%d and DepoType=%d and DepoTime=%d

-- #478 SetSavingRate: insert
insert into HBRate(ARate,CurrType,DepoType,DepoTime) values(%d,%d,%d,%d)

-- #479 GetFundValues: latest fund prices
select secucode,price,currtype FROM TbSecuPrice where objtype=4 and pricedate<=#%s# order by secucode ASC,pricedate DESC

-- #480 GetSecuValues / GetSecuCostValues: latest security prices
select secucode,price,currtype FROM TbSecuPrice where objtype=3 and pricedate<=#%s# order by secucode ASC,pricedate DESC

-- #481 GetSecuCostValues: security lines
select a.transobjectid as TransObjID,d.SecuType as Bondtype,d.secuCode as BondId ,d.SecuName as BondName,a.Amount,a.Cost from TBStatement a ,TBStdAcct b ,TBStdTransObject c ,TBSecurities d  where b.hideflag=0 and a.acctid=b.id and a.transobjectid=c.transobjid and a.transobjectid=d.transobjid   and c.objecttypeid=3 and b.currtype=%d and a.transdate<=#%s# ORDER BY a.transobjectid

-- #482 TStatistic.GetIncExpSQL ([select ...]. derived tables; %S = %s)
select h.*,iif(h.transType in (37,38),0,cateID) as CategoryID from ( SELECT e.transType,a.AcctID,a.TransObjectID,a.TransID,a.TransDate, Sum(a.Amount) AS Quant,iif(Quant>0,Quant,0) AS InQuant, iif(Quant<0,-Quant,0) AS OutQuant,abs(Quant) as absQuant,f.ID as cateID, e.personID,iif(e.TransType in(39,40),g.objName+ Trim(e.description), iif(Trim(e.description)<>'',Trim(e.description),'') ) as description, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)) as CType, iif(e.TransType not in (37,38),f.CName,e.TransName) as CName, iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0) AS FatherID FROM (((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s) and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s) and TBStdAcct.CAcct=0]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN [select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e ON e.Id=a.TransID) LEFT JOIN TBStdTransObject AS g ON g.TransObjID=e.AssetID1) LEFT JOIN TBCategory AS f ON f.ID=a.categoryID WHERE iif(e.transType not in (37,38),f.Ctype in (1,2),a.categoryID>0) and a.Transdate>=#%s# and a.Transdate<=#%S# and d.ObjectTypeid=1 and d.TransObjID %s in (%s) and e.personId %s in (%s) and a.categoryID %s in (%s) GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,f.ID, e.TransType,e.personID,iif(e.TransType in(39,40),g.objName+ Trim( e.description ),  iif(Trim(e.description)<>'',Trim(e.description),'') ),e.TransName, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)), iif(e.TransType not in (37,38),f.CName,e.TransName), iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)) as h

-- #483 TStatistic.GetCategoryIncExpSQL, ListChild on, GroupByPerson on
select ctype,personid,Fatherid,CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (select h.*,iif(h.transType in (37,38),0,cateID) as CategoryID from ( SELECT e.transType,a.AcctID,a.TransObjectID,a.TransID,a.TransDate, Sum(a.Amount) AS Quant,iif(Quant>0,Quant,0) AS InQuant, iif(Quant<0,-Quant,0) AS OutQuant,abs(Quant) as absQuant,f.ID as cateID, e.personID,iif(e.TransType in(39,40),g.objName+ Trim(e.description), iif(Trim(e.description)<>'',Trim(e.description),'') ) as description, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)) as CType, iif(e.TransType not in (37,38),f.CName,e.TransName) as CName, iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0) AS FatherID FROM (((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s) and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s) and TBStdAcct.CAcct=0]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN [select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e ON e.Id=a.TransID) LEFT JOIN TBStdTransObject AS g ON g.TransObjID=e.AssetID1) LEFT JOIN TBCategory AS f ON f.ID=a.categoryID WHERE iif(e.transType not in (37,38),f.Ctype in (1,2),a.categoryID>0) and a.Transdate>=#%s# and a.Transdate<=#%S# and d.ObjectTypeid=1 and d.TransObjID %s in (%s) and e.personId %s in (%s) and a.categoryID %s in (%s) GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,f.ID, e.TransType,e.personID,iif(e.TransType in(39,40),g.objName+ Trim( e.description ),  iif(Trim(e.description)<>'',Trim(e.description),'') ),e.TransName, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)), iif(e.TransType not in (37,38),f.CName,e.TransName), iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)) as h) as incexp group by personid,ctype,Fatherid,CategoryID,Acctid 

-- #484 TStatistic.GetCategoryIncExpSQL, ListChild on, GroupByPerson off
select ctype,Fatherid,CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (select h.*,iif(h.transType in (37,38),0,cateID) as CategoryID from ( SELECT e.transType,a.AcctID,a.TransObjectID,a.TransID,a.TransDate, Sum(a.Amount) AS Quant,iif(Quant>0,Quant,0) AS InQuant, iif(Quant<0,-Quant,0) AS OutQuant,abs(Quant) as absQuant,f.ID as cateID, e.personID,iif(e.TransType in(39,40),g.objName+ Trim(e.description), iif(Trim(e.description)<>'',Trim(e.description),'') ) as description, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)) as CType, iif(e.TransType not in (37,38),f.CName,e.TransName) as CName, iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0) AS FatherID FROM (((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s) and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s) and TBStdAcct.CAcct=0]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN [select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e ON e.Id=a.TransID) LEFT JOIN TBStdTransObject AS g ON g.TransObjID=e.AssetID1) LEFT JOIN TBCategory AS f ON f.ID=a.categoryID WHERE iif(e.transType not in (37,38),f.Ctype in (1,2),a.categoryID>0) and a.Transdate>=#%s# and a.Transdate<=#%S# and d.ObjectTypeid=1 and d.TransObjID %s in (%s) and e.personId %s in (%s) and a.categoryID %s in (%s) GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,f.ID, e.TransType,e.personID,iif(e.TransType in(39,40),g.objName+ Trim( e.description ),  iif(Trim(e.description)<>'',Trim(e.description),'') ),e.TransName, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)), iif(e.TransType not in (37,38),f.CName,e.TransName), iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)) as h) as incexp group by ctype,Fatherid,CategoryID,Acctid 

-- #485 TStatistic.GetCategoryIncExpSQL, ListChild off, GroupByPerson on
select ctype,personid,Fatherid,Fatherid as CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (select h.*,iif(h.transType in (37,38),0,cateID) as CategoryID from ( SELECT e.transType,a.AcctID,a.TransObjectID,a.TransID,a.TransDate, Sum(a.Amount) AS Quant,iif(Quant>0,Quant,0) AS InQuant, iif(Quant<0,-Quant,0) AS OutQuant,abs(Quant) as absQuant,f.ID as cateID, e.personID,iif(e.TransType in(39,40),g.objName+ Trim(e.description), iif(Trim(e.description)<>'',Trim(e.description),'') ) as description, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)) as CType, iif(e.TransType not in (37,38),f.CName,e.TransName) as CName, iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0) AS FatherID FROM (((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s) and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s) and TBStdAcct.CAcct=0]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN [select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e ON e.Id=a.TransID) LEFT JOIN TBStdTransObject AS g ON g.TransObjID=e.AssetID1) LEFT JOIN TBCategory AS f ON f.ID=a.categoryID WHERE iif(e.transType not in (37,38),f.Ctype in (1,2),a.categoryID>0) and a.Transdate>=#%s# and a.Transdate<=#%S# and d.ObjectTypeid=1 and d.TransObjID %s in (%s) and e.personId %s in (%s) and a.categoryID %s in (%s) GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,f.ID, e.TransType,e.personID,iif(e.TransType in(39,40),g.objName+ Trim( e.description ),  iif(Trim(e.description)<>'',Trim(e.description),'') ),e.TransName, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)), iif(e.TransType not in (37,38),f.CName,e.TransName), iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)) as h) as incexp group by personid ,ctype,Fatherid,Acctid 

-- #486 TStatistic.GetCategoryIncExpSQL, ListChild off, GroupByPerson off
select ctype,Fatherid,Fatherid as CategoryID, Acctid,max(cname) as ccname, sum(quant) as Cquant from (select h.*,iif(h.transType in (37,38),0,cateID) as CategoryID from ( SELECT e.transType,a.AcctID,a.TransObjectID,a.TransID,a.TransDate, Sum(a.Amount) AS Quant,iif(Quant>0,Quant,0) AS InQuant, iif(Quant<0,-Quant,0) AS OutQuant,abs(Quant) as absQuant,f.ID as cateID, e.personID,iif(e.TransType in(39,40),g.objName+ Trim(e.description), iif(Trim(e.description)<>'',Trim(e.description),'') ) as description, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)) as CType, iif(e.TransType not in (37,38),f.CName,e.TransName) as CName, iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0) AS FatherID FROM (((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s) and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s) and TBStdAcct.CAcct=0]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN [select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e ON e.Id=a.TransID) LEFT JOIN TBStdTransObject AS g ON g.TransObjID=e.AssetID1) LEFT JOIN TBCategory AS f ON f.ID=a.categoryID WHERE iif(e.transType not in (37,38),f.Ctype in (1,2),a.categoryID>0) and a.Transdate>=#%s# and a.Transdate<=#%S# and d.ObjectTypeid=1 and d.TransObjID %s in (%s) and e.personId %s in (%s) and a.categoryID %s in (%s) GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,f.ID, e.TransType,e.personID,iif(e.TransType in(39,40),g.objName+ Trim( e.description ),  iif(Trim(e.description)<>'',Trim(e.description),'') ),e.TransName, iif(e.TransType not in (37,38),f.Ctype,iif(e.TransType=37,2,1)), iif(e.TransType not in (37,38),f.CName,e.TransName), iif(e.TransType not in (37,38),iif(f.ID1=0,f.ID,f.ID1),0)) as h) as incexp group by ctype,Fatherid,Acctid 

-- #487 TBudgetQuery: budget currency (%D = %d)
select *  from TBBudget where ID=%D

-- #488 FillSectIndex: empty the scratch table
delete * from TBSectIndex

-- #489 FillSectIndex: one section
Insert into TBSectIndex(SectY,SectQ,SectM) values(%d,%d,%d)

-- #490 BuildSectionQueries: budget rows (CatCol, BudgetID, CateNot, CateList, Cond, Order)
SELECT a.ID AS categoryID,a.ID1,%s,a.CName,a.CType,Sum1,Sum2,Sum3,Sum4,Sum5,Sum6,Sum7,Sum8,Sum9,Sum10,Sum11,Sum12 FROM TBcategory AS a LEFT JOIN (select * from TBBudgetItem where BudgetID=%d) AS b ON a.ID=b.categoryID WHERE a.Id %s In (%s) And a.cname<>"" %s ORDER BY a.CType,%s

-- #491 BuildSectionQueries: actual rows (SelectPart, CatCol, filters, dates, GroupPart, Order, GroupPart, Order)
SELECT %s a.Ctype,%s as categoryID,a.ID1,c.transObjectID, Sum(c.Amount) AS ActualAMT FROM ([select TBStdAcct.*,TBAcctType.Name as AcctTypeName  from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType  where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s)  and TBStdAcct.CAcct=0]. AS d Left join TBstatement AS c on d.ID=c.AcctID) Left join TBcategory AS a on a.ID=c.categoryID WHERE a.Id %s In (%s) and c.TransDate>=#%s# And c.TransDate<=#%s# and c.categoryID<>0 GROUP BY %s a.Ctype,%s,c.transObjectID ORDER BY %s a.CType,%s,c.transObjectID

-- #492 BuildSectionQueries: actual rows, monthly sections, ListChild on
SELECT datepart("yyyy",[TransDate]) as YY,datepart("Q",[TransDate]) as QQ,datepart("M",[TransDate]) as MM, a.Ctype,a.ID as categoryID,a.ID1,c.transObjectID, Sum(c.Amount) AS ActualAMT FROM ([select TBStdAcct.*,TBAcctType.Name as AcctTypeName  from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType  where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s)  and TBStdAcct.CAcct=0]. AS d Left join TBstatement AS c on d.ID=c.AcctID) Left join TBcategory AS a on a.ID=c.categoryID WHERE a.Id %s In (%s) and c.TransDate>=#%s# And c.TransDate<=#%s# and c.categoryID<>0 GROUP BY datepart("yyyy",[TransDate]),datepart("Q",[TransDate]) ,datepart("M",[TransDate]), a.Ctype,iif(ID1=0,a.ID,ID1),a.ID1,a.ID,c.transObjectID ORDER BY datepart("yyyy",[TransDate]),datepart("Q",[TransDate]) ,datepart("M",[TransDate]), a.CType,iif(ID1=0,a.ID,ID1),a.ID1,a.ID,c.transObjectID

-- #493 BuildSectionQueries: sections
Select * from TBSectIndex Order By SectY,SectQ,SectM

-- #494 BuildPeriodQueries: budget rows (%s after a.CType is the BudgetSum expression)
SELECT a.ID AS categoryID,a.ID1,%s,a.CName,a.CType,%s AS BudgetSum FROM TBcategory AS a LEFT JOIN (select * from TBBudgetItem where BudgetID=%d) AS b ON a.ID=b.categoryID WHERE a.Id %s In (%s) And a.cname<>"" %s ORDER BY a.CType DESC,%s

-- #495 BuildPeriodQueries: actual rows
SELECT a.Ctype,%s as categoryID,a.ID1,c.transObjectID, Sum(c.Amount) AS ActualAMT FROM ([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s) and TBStdAcct.hideflag=0  and TBStdAcct.AcctType %s in (%s) and TBStdAcct.CAcct=0]. AS d Left join TBstatement AS c on d.ID=c.AcctID) Left join TBcategory AS a on a.ID=c.categoryID WHERE a.Id %s In (%s) and c.TransDate>=#%s# And c.TransDate<=#%s# And c.CategoryID<>0 GROUP BY a.Ctype,%s,c.transObjectID ORDER BY a.CType DESC,%s,c.transObjectID

-- #496 TBondInvestSurvey.BuildSurveySQL, securities (3), GroupByAcct on
 SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0 or d.TransType=65,a.ESum+a.cost,0),0)) AS RealizedIncome, Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost,b.SecuType, b.SecuCode as BondCode,b.SecuCode+b.SecuName AS BondName FROM (([select TbSecurityAcct.AcctID,TBStdAcct.* from TbSecurityAcct left join TBStdAcct on TbSecurityAcct.AcctID=TBStdAcct.ID where TbSecurityAcct.SecuAcctType=%s and TBStdAcct.hideflag%s and TbSecurityAcct.AcctID %s in (%s)]. AS c LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN [select TBSecurities.*,TBStdTransObject.ObjectTypeId from TBSecurities Left join TBStdTransObject on TBStdTransObject.TransObjID=TBSecurities.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID WHERE b.ObjectTypeId=3 and a.Transdate<=#%s# and a.TransObjectID %s In (%s) GROUP BY a.AcctID,c.NAme,c.CurrType,b.SecuType,b.SecuCode,a.TransObjectID,b.SecuCode+b.SecuName

-- #497 TBondInvestSurvey.BuildSurveySQL, securities (3), GroupByAcct off
 SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0 or d.TransType=65,a.ESum+a.cost,0),0)) AS RealizedIncome, Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost,b.SecuType, b.SecuCode as BondCode,b.SecuCode+b.SecuName AS BondName FROM (([select TbSecurityAcct.AcctID,TBStdAcct.* from TbSecurityAcct left join TBStdAcct on TbSecurityAcct.AcctID=TBStdAcct.ID where TbSecurityAcct.SecuAcctType=%s and TBStdAcct.hideflag%s and TbSecurityAcct.AcctID %s in (%s)]. AS c LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN [select TBSecurities.*,TBStdTransObject.ObjectTypeId from TBSecurities Left join TBStdTransObject on TBStdTransObject.TransObjID=TBSecurities.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID WHERE b.ObjectTypeId=3 and a.Transdate<=#%s# and a.TransObjectID %s In (%s) GROUP BY c.CurrType,b.SecuType,b.SecuCode,a.TransObjectID,b.SecuCode+b.SecuName,a.AcctID,c.NAme

-- #498 TBondInvestSurvey.BuildSurveySQL, open funds (4), GroupByAcct on
 SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0,a.ESum+a.cost,iif(d.TransType=32,a.cost,0)),0)) AS RealizedIncome, Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost, b.Code as BondCode,b.Code+b.ShortName AS BondName FROM (([select * from TBStdAcct  where ID %s in (%s)  and hideflag%s and AcctType=10]. AS c LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN [select TBOpenfund.*,TBStdTransObject.ObjectTypeId from TBOpenfund Left join TBStdTransObject on TBStdTransObject.TransObjID=TBOpenfund.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID WHERE b.ObjectTypeId=4 and c.CurrType = %s and a.Transdate<=#%s# and a.TransObjectID %s In (%s) GROUP BY a.AcctID,c.NAme,c.CurrType,a.TransObjectID,b.Code,b.Code+b.ShortName

-- #499 TBondInvestSurvey.BuildSurveySQL, open funds (4), GroupByAcct off
 SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0,a.ESum+a.cost,iif(d.TransType=32,a.cost,0)),0)) AS RealizedIncome, Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost, b.Code as BondCode,b.Code+b.ShortName AS BondName FROM (([select * from TBStdAcct  where ID %s in (%s)  and hideflag%s and AcctType=10]. AS c LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN [select TBOpenfund.*,TBStdTransObject.ObjectTypeId from TBOpenfund Left join TBStdTransObject on TBStdTransObject.TransObjID=TBOpenfund.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID WHERE b.ObjectTypeId=4 and c.CurrType = %s and a.Transdate<=#%s# and a.TransObjectID %s In (%s) GROUP BY c.CurrType,a.TransObjectID,b.Code,b.Code+b.ShortName,a.AcctID,c.NAme

-- #500 TBondInvestSurvey.BuildSurveySQL, treasury bonds (5), GroupByAcct on
 SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0 ,a.ESum+a.cost,0),0)) AS RealizedIncome, Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost, b.EndDate AS MatureDay,b.PayDate1 AS PayDay1,b.PayDate2 AS PayDay2,b.DebtName AS BondName FROM (([select * from TBStdAcct where ID %s in (%s)  and TBStdAcct.hideflag%s and AcctType=9]. AS c  LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN [select TBDebtObject.*,TBStdTransObject.ObjectTypeId from TBDebtObject Left join TBStdTransObject on TBStdTransObject.TransObjID=TBDebtObject.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID WHERE b.ObjectTypeId=5 and c.CurrType = %s and a.Transdate<=#%s# and a.TransObjectID %s In (%s) GROUP BY a.AcctID,c.NAme,c.CurrType,a.TransObjectID,b.DebtName,b.EndDate,b.PayDate1,b.PayDate2

-- #501 TBondInvestSurvey.BuildSurveySQL, treasury bonds (5), GroupByAcct off
 SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0 ,a.ESum+a.cost,0),0)) AS RealizedIncome, Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost, b.EndDate AS MatureDay,b.PayDate1 AS PayDay1,b.PayDate2 AS PayDay2,b.DebtName AS BondName FROM (([select * from TBStdAcct where ID %s in (%s)  and TBStdAcct.hideflag%s and AcctType=9]. AS c  LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN [select TBDebtObject.*,TBStdTransObject.ObjectTypeId from TBDebtObject Left join TBStdTransObject on TBStdTransObject.TransObjID=TBDebtObject.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID WHERE b.ObjectTypeId=5 and c.CurrType = %s and a.Transdate<=#%s# and a.TransObjectID %s In (%s) GROUP BY c.CurrType,a.TransObjectID,b.DebtName,b.EndDate,b.PayDate1,b.PayDate2,a.AcctID,c.NAme

-- #502 FillSurveyRecords: closing prices (kind 3 or 4, EndDate)
select secucode,price,currtype FROM TbSecuPrice where objtype=%d and pricedate<=#%s# order by secucode ASC,pricedate DESC

-- #503 FillHoldRecords: closing prices of securities
select secucode,price,currtype FROM TbSecuPrice where objtype=3 and pricedate<=#%s# order by secucode ASC,pricedate DESC

-- #504 TBondInvestSurvey.GetAcctCashFlow: balance
select Sum([Amount]) as Bala from TBStatement where Transdate<=#%s# and AcctID=%d and TransObjectID=(select CurrType from TBStdAcct where ID=%d and hideflag=0)

-- #505 TBondInvestSurvey.GetAcctCashFlow: deposited
select Sum([Amount]) as Bala from TBStatement where Transdate<=#%s# and AcctID=%d and TransObjectID=(select CurrType from TBStdAcct where ID=%d and hideflag=0) and Transdate>=#%s# and [Amount]>0 and TransID in (select Id from TBTransaction where Transtype<=10)

-- #506 TBondInvestSurvey.GetAcctCashFlow: withdrawn
select Sum([Amount]) as Bala from TBStatement where Transdate<=#%s# and AcctID=%d and TransObjectID=(select CurrType from TBStdAcct where ID=%d and hideflag=0) and Transdate>=#%s# and [Amount]<0 and TransID in (select Id from TBTransaction where Transtype<=10)

-- #507 TCurrencyInvest.GetInvestItems (%S = %s)
 SELECT a.AcctID,a.TransObjectID,c.Name AS AcctName,d.ObjName AS ObjName, Sum(iif((a.Transdate>=#%s#)and (A.Amount>0) and(TransType=5),a.Amount,0)) AS BuySum, Sum(iif((a.Transdate>=#%s#)and (A.Amount<0) and(TransType=5),a.Amount,0)) AS SellSum, Sum(a.Amount) AS HoldSum, Sum(iif(a.Transdate<#%s#,Amount,0)) AS BeginSum, Sum(iif((a.Transdate>=#%s#)and (A.Amount>0) and(TransType<>5),a.Amount,0)) AS InSum, Sum(iif((a.Transdate>=#%s#)and (A.Amount<0) and(TransType<>5),a.Amount,0)) AS OutSum FROM ((TBStdAcct AS c LEFT JOIN TBStatement AS a ON a.AcctId=c.ID) LEFT JOIN TBStdTransObject AS d ON d.TransObjId=a.TransObjectID) LEFT JOIN TbTransaction AS b ON b.Id=a.TransID WHERE c.AcctType=12  and c.hideflag=0  and AcctID %s in (%S) and a.Transdate<=#%s# and d.TransObjID %s in (%s) GROUP BY a.AcctID,c.Name,a.TransObjectID,d.ObjName

-- #508 TStatistic.GetHoldingSQL (aliases ASum and Zero used again)
SELECT a.AcctID,a.TransObjectID,c.ObjectTypeID as ObjType,b.AcctType as AType,b.Owner as PersonID,Sum(iif((aaa.transtype=65 and bbb.categoryid=23) or (bbb.categoryid=71 or bbb.categoryid=76), 0, a.Amount)) AS ASum,iif(IsNull(d.AsSave),false,not(d.AsSave)) as Zero,iif((not zero) or isnull(zero),ASum,0) as Quant,b.CurrType as LocalCurr FROM (((SELECT aaa.TransType, bbb.* FROM TBTransaction aaa, TBStatement bbb where aaa.id=bbb.transid) AS a left join TBStdAcct as b on a.AcctID=b.ID) left join TBStdTransObject as c on a.TransObjectID=c.TransObjID) left join TBInsure as d on d.AcctID=a.AcctID WHERE a.TransDate<=#%s# and b.Id %s in (%s)  and b.hideflag=0  and b.AcctType %s in (%s) and a.TransObjectID %s in (%s) Group by b.AcctType,iif(IsNull(d.AsSave),false,not(d.AsSave)),b.Owner,a.AcctID,c.ObjectTypeID,b.CurrType,a.TransObjectID

-- #509 TStatistic.GetAssetAcctSQL
SELECT a.AcctID,b.AcctType as AType,b.Owner as PersonID,b.CurrType as LocalCurr FROM (Tbstatement AS a inner join TBStdAcct as b on a.AcctID=b.ID) left join TBInsure as d on  d.AcctID=a.AcctID WHERE  a.TransDate<=#%s#   and b.Id %s in (%s)   and b.hideflag=0  and b.AcctType %s in (%s) and a.TransObjectID %s in (%s)   and (IsNull(d.AsSave) or d.AsSave=true) and b.Owner %s in (%s) GROUP BY a.AcctID, b.AcctType, b.Owner, b.CurrType

-- #510 TStatistic.GetPeriodBalanceSQL
Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,iif(f.AcctType=6,a.PersonID,0) as PersonID,b.TransObjectID,Sum(b.Amount) as Bala,sum(b.Cost) as HoldCost FROM((select id,AcctType,CurrType ,Name from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType %s in (%s)) as f left join TBStatement AS b on f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s) and b.transdate>=#%s# and b.transdate<=#%s# and a.PersonID %s in (%s) Group By f.AcctType,f.ID,f.Name,f.CurrType,a.PersonId,b.TransObjectID

-- #511 TStatistic.GetBalanceSQL
Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,iif(f.AcctType=6,a.PersonID,0) as PersonID,b.TransObjectID,Sum(b.Amount) as Bala,sum(b.Cost) as HoldCost FROM((select id,AcctType,CurrType ,Name from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType %s in (%s)) as f left join TBStatement AS b on f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s) and b.transdate<=#%s# and a.PersonID %s in (%s) Group By f.AcctType,f.ID,f.Name,f.CurrType,a.PersonId,b.TransObjectID

-- #512 TStatistic.GetAssetBalanceSQL
Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,iif(f.AcctType=6,a.PersonID,0) as PersonID,b.TransObjectID,Sum(b.Amount) as Bala,sum(b.Cost) as HoldCost FROM((select id,AcctType,CurrType ,Name from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType %s in (%s)) as f left join TBStatement AS b on f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s) and b.transdate<=#%s# and a.PersonID %s in (%s) and (a.TransType<>65 or b.TransObjectID<>f.CurrType)  Group By f.AcctType,f.ID,f.Name,f.CurrType,a.PersonId,b.TransObjectID

-- #513 TStatistic.GetSecuCashBalanceSQL
Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,b.TransObjectID,Sum(b.Amount) as Bala FROM((select id,AcctType,CurrType ,Name from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType in (8,10)) as f left join TBStatement AS b on f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID in (select TransObjID from TBStdTransObject where ObjectTypeID=1) and b.transdate<=#%s# and a.PersonID %s in (%s) and (a.TransType<>65 or b.TransObjectID<>f.CurrType)  Group By f.AcctType,f.ID,f.Name,f.CurrType,a.PersonId,b.TransObjectID

-- #514 TStatistic.GetMonthBalanceSQL
select  AcctId,  AcctName,  AcctType,  LocalCurr,  PersonID,  TransObjectID,  sum(k.Amount) as Bala,  g.ObjectTypeID, TransMonth  from  ((  SELECT f.Id AS AcctId,   f.Name AS AcctName,  f.AcctType,      f.CurrType AS LocalCurr,  iif(f.AcctType = 6, a.PersonID, 0) AS PersonID,  b.TransObjectID,  iif(a.transtype=65 and b.categoryid=23, 0, b.Amount) as Amount,   (Year(b.transdate) * 100 + month(b.transdate)) AS TransMonth  FROM (  (  SELECT id, AcctType, CurrType, Name  FROM TBStdAcct  WHERE Id %s IN (%s)  AND hideflag=0  AND AcctType %s IN (%s)  ) AS f LEFT JOIN TBStatement AS b ON f.id = b.acctid ) LEFT JOIN   TBTransaction AS a ON a.id = b.TransID   WHERE b.TransObjectID %s IN (%s)  AND b.transdate >= #%s#  AND b.transdate <= #%s#  AND a.PersonID %s IN (%s)  ) as k left join TBStdTransObject as g on g.TransObjID=k.TransObjectID)  left join TbInsure as e on k.acctid=e.acctid where IsNull(e.AsSave) or e.AsSave=true  GROUP BY AcctType, AcctId, AcctName, LocalCurr, PersonId,ObjectTypeID, TransObjectID, TransMonth     order by TransMonth, AcctType, AcctId, AcctName, LocalCurr, PersonId, TransObjectID 

-- #515 TStatistic.GetDebtTransSQL
SELECT e.id, e.transtype,iif(e.AType=6, e.personid,0) as PersonID, e.TransDate, e.acctid,e.transobjectid, e.quant, e.fundid, c.fee,e.AType,e.Description,t.name AS TransName,e.CurrType as LocalCurr FROM((SELECT a.ID, a.Description,a.TransType,f.AcctType as AType,f.CurrType,a.PersonID, b.TransDate, b.acctid, b.transobjectid, b.amount AS quant,iif(a.AcctNo1=b.acctid,a.AcctNo2,a.AcctNo1)  AS fundid FROM((select id,AcctType,CurrType from TBStdAcct where Id %s in (%s)  and hideflag=0  and AcctType %s in (%s)) as f left join TBStatement AS b on f.id=b.acctid) left join  TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s)  and b.transdate>=#%s#  and b.transdate<=#%s# and a.PersonID %s in (%s) ) AS e LEFT JOIN (select transid,amount as fee from tbstatement where (acctid =-1) and (categoryid in (3,4,52,53))) AS c ON e.id=c.transid) left join TBTransType as t on t.ID=e.TransType

-- #516 TStatistic.GetAcctCapitalDetailSQL (last %s = category clause "and e.TransType in (1,2) and a.categoryID %s in (%s)" or "and a.categoryID %s in (%s)")
select a.AcctID,a.TransObjectID,a.TransID,a.TransDate,Sum(a.Amount) as Amount,e.categoryID,e.Description,iif(e.AcctNo2<>AcctId,e.AcctNo2,iif(e.AcctNo1<>AcctID,e.AcctNo1,0))as CAcct,e.transType,e.TransName,c.CurrType as AcctCurrType,c.AcctType,c.AcctTypeName from(((select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and TBStdAcct.AcctType in (%d,%d,%d,%d,%d,%d,%d,%d) and TBStdAcct.Cacct=0) as c left join TBStatement as a on a.AcctID=c.Id) Left join TBStdTransObject as d on d.TransObjID=a.TransObjectId) left join (select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType where TBTransaction.TransType not in (60,61,66,67) ) as e on e.Id=a.TransID where a.Transdate>=#%s# and a.Transdate<=#%s# and d.ObjectTypeid=%d and d.TransObjID %s in (%s) and e.personId %s in (%s) %s Group By c.AcctType,c.AcctTypeName,c.CurrType,a.AcctID,a.TransObjectID, a.TransDate,a.TransID,e.transType, e.TransName,e.categoryID,e.Description, iif(e.AcctNo2<>AcctId,e.AcctNo2,iif(e.AcctNo1<>AcctID,e.AcctNo1,0))

-- #517 TStatistic.GetPracChangeDetailSQL
 SELECT a.AcctID,a.TransObjectID,a.TransID,a.TransDate,Sum(a.Amount) AS Amount, e.categoryID,TBPracObj.MessureObjID, iif(e.AcctNo2<>AcctId,e.AcctNo2,iif(e.AcctNo1<>AcctID,e.AcctNo1,0)) AS CAcct, e.transType,e.TransName,c.Name as AcctName,d.ObjName,c.CurrType AS AcctCurrType, c.AcctType,c.AcctTypeName,e.Sum2 as CurrSum FROM ((([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and TBStdAcct.AcctType in (%d) ]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN [select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType]. AS e ON e.Id=a.TransID) Left join TBPracObj on TBPracObj.TransObjID=a.TransObjectID WHERE a.Transdate>=#%s# and a.Transdate<=#%s# and d.ObjectTypeid=%d and d.TransObjID %s in (%s) GROUP BY c.AcctType,c.AcctTypeName,c.CurrType,a.AcctID,c.Name,a.TransObjectID, d.ObjName,TBPracObj.MessureObjID,a.TransDate,a.TransID,e.transType,e.TransName, e.categoryID,iif(e.AcctNo2<>AcctId,e.AcctNo2,iif(e.AcctNo1<>AcctID,e.AcctNo1,0)),e.Sum2

-- #518 TStatistic.GetExchangeDetailSQL
 SELECT  c.ID as AcctId,c.Name as AcctName, a.*,  iif(AcctNo1=AcctID and Sum1<0,AssetID1,iif(AcctNo2=AcctID and Sum2<0,AssetID2,Null)) as OutCurrID, iif(AcctNo1=AcctID and Sum1>0,AssetID1,iif(AcctNo2=AcctID and Sum2>0,AssetID2,Null)) as InCurrId, iif(AcctNo1=AcctID and Sum1<0,abs(Sum1),iif(AcctNo2=AcctID and Sum2<0,abs(Sum2),Null)) as OutSum, iif(AcctNo1=AcctID and Sum1>0,abs(Sum1),iif(AcctNo2=AcctID and Sum2>0,abs(Sum2),Null)) as InSum, iif(AcctNo1=AcctID and AcctNo2<>AcctID,AcctNo2,iif(AcctNo2=AcctID and AcctNo1<>AcctID,AcctNo1,0)) AS CAcct, b.Name as TransName FROM TBStdAcct as c ,TBTransaction AS a,TBTransType as b WHERE c.AcctType=%d and (c.Id %s in (%s)) and a.personID %s in (%s)  and c.hideflag=0  and (a.AcctNo1=c.Id or (a.AcctNo2=c.ID and a.AcctNo2<>a.AcctNo1)) and a.TransType=b.ID and ((a.AssetID1 %s in (%s)) or (a.AssetID1=0)) and ((a.AssetID2 %s in (%s)) or (a.AssetID2=0)) and a.TDate>=#%s# and a.TDate<=#%s# 

-- #519 TStatistic.GetInvestDetailSQL: Inner text
SELECT iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID) as AcctId,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,a.TransObjectID) as TransObjectID,a.TransID,a.TransDate,Sum(iif(a.TransObjectID=c.CurrType,iif((((TransType=60 or TransType=61)or(TransType >= 66 and TransType <= 68)) and a.CategoryID<>71 and a.CategoryID<>76),0,iif(TransType=65 and a.CategoryID=23,0,iif(TransType=60 or TransType=61 or TransType=66 or TransType=67,-a.Amount,a.Amount))),0)) AS AMT,Sum(a.Cost) as DCost,e.categoryID,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0),iif(e.AcctNo2<>a.AcctID,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0))) AS CAcct,e.transType,e.TransName,c.CurrType AS MessureID,e.Price,e.Description,e.PersonID,iif(TransType=64,0,e.Commission) as Commission,e.TotalFee,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,e.Sum1),0) as Quantity FROM (([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and TBStdAcct.AcctType<>11 ]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN (select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType) AS e ON e.Id=a.TransID WHERE iif(c.AcctType Not in (%d),((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)), not isnull(TransType))and a.Transdate>=#%s# and a.Transdate<=#%s# %s and e.personID %s in (%s) GROUP BY  c.CurrType, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID), iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,a.TransObjectID), a.TransDate,a.TransID,e.transType,e.TransName,e.categoryID, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0), iif(e.AcctNo2<>a.AcctID,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0))),e.Price, e.Description,e.PersonID, iif(TransType=64,0,e.Commission),e.TotalFee, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,e.Sum1),0)

-- #520 TStatistic.GetInvestDetailSQL, stock kind with SecuTypeFilter
Select g.* from (SELECT iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID) as AcctId,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,a.TransObjectID) as TransObjectID,a.TransID,a.TransDate,Sum(iif(a.TransObjectID=c.CurrType,iif((((TransType=60 or TransType=61)or(TransType >= 66 and TransType <= 68)) and a.CategoryID<>71 and a.CategoryID<>76),0,iif(TransType=65 and a.CategoryID=23,0,iif(TransType=60 or TransType=61 or TransType=66 or TransType=67,-a.Amount,a.Amount))),0)) AS AMT,Sum(a.Cost) as DCost,e.categoryID,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0),iif(e.AcctNo2<>a.AcctID,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0))) AS CAcct,e.transType,e.TransName,c.CurrType AS MessureID,e.Price,e.Description,e.PersonID,iif(TransType=64,0,e.Commission) as Commission,e.TotalFee,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,e.Sum1),0) as Quantity FROM (([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and TBStdAcct.AcctType<>11 ]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN (select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType) AS e ON e.Id=a.TransID WHERE iif(c.AcctType Not in (%d),((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)), not isnull(TransType))and a.Transdate>=#%s# and a.Transdate<=#%s# %s and e.personID %s in (%s) GROUP BY  c.CurrType, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID), iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,a.TransObjectID), a.TransDate,a.TransID,e.transType,e.TransName,e.categoryID, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0), iif(e.AcctNo2<>a.AcctID,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0))),e.Price, e.Description,e.PersonID, iif(TransType=64,0,e.Commission),e.TotalFee, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,e.Sum1),0)) as g where g.TransObjectID %s in (%s)  and g.AcctID in (select AcctID from TbSecurityAcct where  SecuAcctType=%s)

-- #521 TStatistic.GetInvestDetailSQL, other kinds
Select g.* from (SELECT iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID) as AcctId,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,a.TransObjectID) as TransObjectID,a.TransID,a.TransDate,Sum(iif(a.TransObjectID=c.CurrType,iif((((TransType=60 or TransType=61)or(TransType >= 66 and TransType <= 68)) and a.CategoryID<>71 and a.CategoryID<>76),0,iif(TransType=65 and a.CategoryID=23,0,iif(TransType=60 or TransType=61 or TransType=66 or TransType=67,-a.Amount,a.Amount))),0)) AS AMT,Sum(a.Cost) as DCost,e.categoryID,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0),iif(e.AcctNo2<>a.AcctID,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0))) AS CAcct,e.transType,e.TransName,c.CurrType AS MessureID,e.Price,e.Description,e.PersonID,iif(TransType=64,0,e.Commission) as Commission,e.TotalFee,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,e.Sum1),0) as Quantity FROM (([select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  and TBStdAcct.AcctType<>11 ]. AS c LEFT JOIN TBStatement AS a ON a.AcctID=c.Id) LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN (select TBTransaction.*,TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType) AS e ON e.Id=a.TransID WHERE iif(c.AcctType Not in (%d),((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)), not isnull(TransType))and a.Transdate>=#%s# and a.Transdate<=#%s# %s and e.personID %s in (%s) GROUP BY  c.CurrType, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AcctNo1,a.AcctID), iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),e.AssetID1,a.TransObjectID), a.TransDate,a.TransID,e.transType,e.TransName,e.categoryID, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0), iif(e.AcctNo2<>a.AcctID,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0))),e.Price, e.Description,e.PersonID, iif(TransType=64,0,e.Commission),e.TotalFee, iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= 65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,e.Sum1),0)) as g where g.TransObjectID %s in (%s)  and g.AcctID in (select ID from TbstdAcct where  AcctType=%d)

-- #522 TStatistic.GetInvestSummary: income query
select Sum(iif(c.TransType not in (18,26,31,32) and a.ESum>0,a.Cost+a.ESum,0)) as Income,Sum(iif(c.TransType in (18,26,31),a.Cost+a.ESum,iif(c.TransType=32,a.cost,0))) as Interest,b.CurrType  from (TBStdAcct AS b Left join TBStatement as a  on a.AcctID=b.ID) left join TBTransaction  as c on c.ID=a.TransID where AcctType=%d  and b.hideflag=0  and TransDate>=#%s# and TransDate<=#%s#  Group by b.CurrType

-- #523 TStatistic.GetInvestSummary: holding query
select a.TransObjectID,b.CurrType, Sum(a.Amount) as TQuant,Sum(a.Cost) as TCost  from  TBStatement as a ,TBStdAcct AS b,TBStdTransObject as c where a.AcctId=b.ID and a.TransObjectID=c.TransObjID and c.ObjectTypeID=%d  and hideflag=0  Group By a.TransObjectID,b.CurrType

-- #524 TBudget.Load
select * from TBBudget Where ID=%d

-- #525 TBudget.Delete: lines
delete * from TBBudgetItem where BudgetID=%d

-- #526 TBudget.Delete: budget
delete * from TBBudget where ID=%d

-- #527 TBudget.GetItemIDs (two blanks)
select * from  TBBudgetItem where BudgetID=%d

-- #528 TBudget.BudgetCount
Select Count(*) as A from TBBudget

-- #529 TBudgetItem.Load
select a.*,b.Ctype,b.cname from TBbudgetItem as a, TBcategory as b where a.Id=%d and a.categoryID=b.ID

-- #530 TBudgetItem.Delete
delete * from TBBudgetItem where ID=%d

-- #531 TBudget.Save: update (name and description not escaped; %D = %d)
Update TBBudget set Name="%s",Description="%s",CurrTypeID=%d,BeginDate=#%s#,EndDate=#%s#,BudgetWay=%d  where ID=%D

-- #532 TBudget.Save: insert
insert into TBBudget (Name,Description,CurrTypeID,BeginDate,EndDate,BudgetWay) values("%s","%s",%d,#%s#,#%s#,%d)

-- #533 TBudget.Save / TBudgetItem.Save: new ID (%s = TBBudget or TBBudgetItem)
select Max(ID) as MaxID from %s

-- #534 TBudgetItem.Save: line of this budget and category
Select ID from TBBudgetItem where BudgetID = %d and categoryID = %d

-- #535 TBudgetItem.Save: update (%f: two decimals)
Update TBBudgetItem set BudgetID=%d,categoryID=%d,Sum1=%f,Sum2=%f,Sum3=%f,Sum4=%f,Sum5=%f,Sum6=%f,Sum7=%f,Sum8=%f,Sum9=%f,Sum10=%f,Sum11=%f,Sum12=%f where ID=%d

-- #536 TBudgetItem.Save: insert
insert into TBBudgetItem (BudgetID,categoryID,Sum1,Sum2,Sum3,Sum4,Sum5,Sum6,Sum7,Sum8,Sum9,Sum10,Sum11,Sum12) values(%d,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f)

-- #537 TReminder.GetTodayExecutedPlans
select id from TBSchedule where type>1 and LastDate=#%s#

-- #538 TReminder.IsKindOn
select * from TBRemindTypeSet where id=%d

-- #539 TReminder.SetKindOn (-1/0)
update TBRemindTypeSet set IsRemind=%s where id=%d

-- #540 TReminder.OpenSettings
select * from TBRemindSetting where RemindType=%d

-- #541 TReminder.OpenCreditCardAccts
select * from TBCreditCardAcct

-- #542 TReminder.SettingExists
select * from tbremindsetting where RemindType=%d and ObjectID=%d and id<>%d

-- #543 TReminder.DeleteRemind, kinds 5, 13, 14 (with 5)
update TBRemindTypeSet set isremind=false where id=%d

-- #544 TReminder.DeleteRemind, other kinds
delete from tbremindsetting where id=%d

-- #545 TReminder.SetCreditLimitRemind: row exists?
select * from TBRemindSetting where RemindType=2 and ObjectID=%d

-- #546 TReminder.SetCreditLimitRemind: insert
insert into TBRemindSetting(RemindType,ObjectID,MaxValue) values(2,%d,%s)

-- #547 TReminder.SetCreditLimitRemind: update
update TBRemindSetting set MaxValue=%s where RemindType=2 and ObjectID=%d

-- #548 TReminder.GetBudgetTolerance (with 5)
select * from TBRemindSetting where RemindType=%d and ObjectID=0

-- #549 TReminder.SetBudgetTolerance: delete
delete * from TBRemindSetting where RemindType=%d and ObjectID=0

-- #550 TReminder.SetBudgetTolerance: insert
insert into TBRemindSetting(RemindType,ObjectID,MinValue) values(%d,0,%s)

-- #551 TReminder.GetAutoPlans / RunAutoPlans
select id,[Describe] from TBSchedule where [type]=3 and AutoExecute=true and ExcutedTimes<RepeatTimes

-- #552 TGoal.OpenGoals, one type
select * from TBGoalSetting where GoalType=%d

-- #553 TGoal.OpenGoals, GoalType -1 (trailing blank)
select * from TBGoalSetting 

-- #554 TGoal.GetMaxID
select Max(ID) as Mid from TBGoalSetting

-- #555 TGoal.Load
select * from TBGoalSetting where ID=%d

-- #556 TGoal.NameExists
select * from TBGoalSetting where Name="%s" and ID <>%d

-- #557 TGoal.DeleteAcctRelations
Delete From TBGoalAcctRelation where GoalID=%d

-- #558 TGoalAcctRelation.Save
Insert into TBGoalAcctRelation (GoalID, AcctID) values(%d, %d)

-- #559 TReminder.BuildReminds 3: security prices (TOP 1; trailing semicolon)
SELECT a.ID,a.ObjectID,a.MinValue,a.MaxValue ,(select SecuName from TBsecurities where TransObjID=a.ObjectID) as ObjName,(select top 1 MessureQuant from TBStdPrice where ObjectID=a.ObjectID and PriceDate =(select max(PriceDate) from TBstdPrice where ObjectID=a.ObjectID)) as CurrentValue From TBRemindSetting as a where remindtype=%d;

-- #560 TReminder.BuildReminds 4: fund prices
SELECT a.ID,a.ObjectID,a.MinValue,a.MaxValue ,(select ShortName from TBOpenFund where TransObjID=a.ObjectID) as ObjName,(select MessureQuant from TBStdPrice where ObjectID=a.ObjectID and PriceDate =(select max(PriceDate) from TBstdPrice where ObjectID=a.ObjectID)) as CurrentValue From TBRemindSetting as a where remindtype=%d;

-- #561 TReminder.BuildReminds 5: birthdays (with 0)
select * from TBPerson where [type]=%d and Birth is not null

-- #562 TReminder.GetGoalReminds 1: goals with chosen accounts
select a.* from TBGoalSetting a where  a.id in (select goalid from TBGoalAcctRelation b where b.acctid>0)

-- #563 TReminder.GetGoalReminds 1: their statement rows
SELECT * FROM TBGoalSetting AS a, TBGoalAcctRelation AS b, TBStatement AS c ,TBStdTransObject AS d  WHERE a.id=b.goalid AND b.AcctID=c.acctid And c.transObjectid=d.Transobjid

-- #564 TReminder.GetGoalReminds 2: goals over all accounts
select a.* from TBGoalSetting a where  a.id in (select goalid from TBGoalAcctRelation b where b.acctid=0)

-- #565 TReminder.GetGoalReminds 2: statement rows of all accounts
SELECT * FROM TBStatement AS c ,TBStdTransObject AS d ,TbStdAcct As e WHERE c.transObjectid=d.Transobjid and c.Acctid=e.id and c.acctid>0

-- #566 TReminder.GetMaturityDays (5, 6; parenthesised union)
(select a.id,a.name,b.EndDate from TBStdAcct a,TBDepositAcct b where a.writeOff=0 and b.acctid=a.id and b.RemindFlag=0 and a.accttype=%d and a.finished=false) union(select a.id,a.name,b.EndDate from TBStdAcct a,TBDebtAcct b where a.writeoff=0 and b.acctid=a.id and a.accttype=%d and a.finished=false)

-- #567 TReminder.GetBondReminds: treasury bonds with a maturity and a coupon day
select ID,TransObjID,DebtName,EndDate,PayDate1,PayDate2 from TBDebtObject where EndDate<>0 and (PayDate1<>0 or PayDate2<>0)

-- #568 TSchedule.Load / Save existence test
select * from TBschedule where ID=%d

-- #569 TSchedule.Delete
delete * from TBSchedule where ID=%d

-- #570 TSchedule.IsLoanAcctPlan
select AcctType from TBStdAcct where ID=%d

-- #571 TSchedule.DescribeExists (%s = the name as a quoted SQL string)
select [id] from TBSchedule where [describe]=%s and [id]<>%d

-- #572 TDiary.Load
select ID, Content,TheDate from TBdiary  where ID=%d

-- #573 TDiary.LoadByDate
select ID,content, TheDate from TBDiary   where TheDate>=#%s#  and TheDate<=#%s# order by TheDate

-- #574 TDiary.Save: row exists?
select * from TBDiary where ID=%d

-- #575 TDiary.Save: update
update  TBDiary Set Content="%s" where ID=%d

-- #576 TDiary.Save: insert
insert into TBDiary (Content,TheDate) values ("%s",#%s#)

-- #577 TDiary.Save: new ID
select max(Id) as MID from TBDiary

-- #578 TDiary.Delete
delete * from Tbdiary where id=%d

-- #579 TDayList.QueryDiaries
select ID,content, TheDate as BeginDate from TBDiary   where TheDate>=#%s#  and TheDate<=#%s# order by TheDate

-- #580 TSchedule.Save: update (true/false texts; %D = %d)
update TBschedule set AcctID=%d,[Describe]="%s",Begindate=#%s#,Cyc=%d,Frequency=%d,Type=%D,RepeatTimes=%d ,AheadDays=%d ,PlanTransId=%d, AutoExecute=%s ,ExcutedTimes=%d,Endflag=%s where ID=%d

-- #581 TSchedule.Save: insert
insert into TBschedule (AcctID,[Describe],Begindate,Cyc,Frequency,Type,RepeatTimes,AheadDays,PlanTransId,AutoExecute,ExcutedTimes,Endflag) values (%d,"%s",#%s#,%d,%d,%d,%d,%d,%d,%s,%d,%s)

-- #582 TSchedule.Save: new ID
select max(id) as NewID from TBSchedule

-- #583 TSchedule.MarkExecuted (date in double quotes)
update TBschedule set ExcutedTimes=%d,LastDate="%s" where ID=%d

-- #584 TDayList.GetPlanDays
select ID,Cyc,Frequency,RepeatTimes,BeginDate,[Describe],[Type],ExcutedTimes,EndFlag from TBSchedule where Type>1 and BeginDate<=#%s# and AcctId<=0

-- #585 TBondCalc.HasAcctFees / LoadFees
select * from TBAcctTransFee where AcctID=%d

-- #586 TBondCalc.DeleteAcctFees / SaveFees
delete * from TBAcctTransFee where AcctID=%d

-- #587 TBondCalc.LoadFees: public schedule (linked TbTransFee)
select * from TBTransFee where Type<=10

-- #588 TBondCalc.SaveFees: public row edited through the data set (shared database)
select * from TBTransFee where Type=%d

-- #589 TBondCalc.SaveFees: account row appended through the data set
select * from TBAcctTransFee where Type=%d and AcctID=%d

-- #590 FillMemoTemplates (all preset descriptions, table order)
select * from TBMemoTemp

-- #591 TBook.SaveHistory (then one row (ClassName, InnerNumber) per list entry; insert text not given)
delete from TbHistory

-- #592 TCategory.Delete
Delete from TBCategory where ID=%d

-- #593 TCategory.HasSubCategories
select * from TBCategory where ID1=%d

-- #594 TCategory.IsUsed
select * from TBStatement where CategoryID=%d

-- #595 TCategory.Load
select * from TBCategory where ID=%d

-- #596 TCategory.NameExists (name quote-escaped, own ID)
select * from TBCategory where CName="%s" and ID<>%d

-- #597 TCategory.Save, existing row (texts through EscapeQuotes)
update TBCategory set ID1=%d,CName="%s",CType=%d,Freq=%d,mandatory=%s,Description="%s",HideFlag=%d where ID=%d

-- #598 TCategory.Save, new row (texts through EscapeQuotes)
insert into TBCategory(ID1,CName,CType,Freq,mandatory,Description,HideFlag) values(%d,"%s",%d,%d,%s,"%s",%d)

-- #599 TCategory.Save, new ID after insert
select max(id) as Mid from TBCategory

-- #600 TCategory.Save, read the parent's type (text followed by the ID)
-- "select CType from TBCategory where ID=" + ID
select CType from TBCategory where ID=

-- #601 TCategory.Save, propagate the type to the children
update TBCategory set CType=%d where ID1=%d

-- #602 TCategory.SetFreq
update TBCategory set Freq=%d where ID=%d

-- #603 TCategory.ToggleHidden, the row itself
update TBCategory set HideFlag=%d where ID=%d

-- #604 TCategory.ToggleHidden, sub-categories of a top category
update TBCategory set HideFlag=%d where ID1=%d

-- #605 TDicList.OpenAcctGroups (fragment: only the select list is given; left joins TBAcctDetail and TBPerson, ordered by ID)
select a.ID,a.Name,c.Icon

-- #606 TDicList.OpenCategoryList, Kind 1 (%s filled with "%d,%d" of 1 and 2)
select * from (select iif(id1>0,(select Freq from TBCategory as b where a.id1=b.id),Freq) as pFreq,Freq,Id,id1,CName,Mandatory,Description,iif(ID1>0," - "+CName,CName) as CNameStr,CType,switch(CType=1,"收入",CType=2,"支出",CType=3,"投资",CType=4,"其它") as TypeName,HideFlag from TBCategory as a where CName<>"" and CType in (%s)) order by CType desc, pFreq desc,iif(id1>0,id1+1,id*10),Freq desc,CName

-- #607 TDicList.OpenDepositAccts (fragments of the where clause; the statement itself is not given)
-- "b.finished<>true" unless IncludeFinished; "WriteOff=0" unless IncludeWrittenOff; "hideFlag=0" unless IncludeHidden
b.finished<>true

-- #608 TDicList.OpenMoneyProductAccts (fragment: only the select list is given)
select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,CStr(Term)+"月" as TermStr

-- #609 TDicList.OpenPersons (formatted with 0, 1, 2 and 2; when the kind set is not empty " where Type in(" + kinds joined by "," + ")" is appended; then " order by type asc")
SELECT iif([sex]=0,"男","女") AS sexname, switch([type]=%d,"家庭成员",[type]=%d,"往来人员",[type]=%d,"机构") AS typename,iif([Type]<>%d,-1,Icon) as TheIcon,* FROM tbperson

-- #610 TDicList.OpenPersons, appended pieces
-- where Type in(
-- order by type asc


-- #611 TDicList.OpenSubCategories
select * from TBCategory where ID1=%d and ID<>%d and ID>=100 and CType>0

-- #612 TIncExpCaption.Delete
Delete from TBMemoTemp where ID=%d

-- #613 TIncExpCaption.Load
select * from TBMemoTemp where ID=%d

-- #614 TIncExpCaption.NameExists
select * from TBMemoTemp where Name="%s" and ID<>%d

-- #615 TIncExpCaption.Save, new row
insert into TBMemoTemp(Name, IsSys, IsHiden) values("%s", %s, %s)

-- #616 TIncExpCaption.Save, new ID
select max(id) as Mid from TBMemoTemp

-- #617 TIncExpCaption.Save, existing row
update TBMemoTemp set Name="%s", IsSys=%s, IsHiden=%s where ID=%d

-- #618 TPersonOrg.Delete ("delete * from TBPerson where ID=" + ID)
delete * from TBPerson where ID=

-- #619 TPersonOrg.IsUsed ("select count(*) as Total from " + table + " where " + column + "=" + ID), for
-- TBAcctDetail.InstitutionID, TBDebtAcct.Creditor, TBDebtAcct.Cautionern, TbInsure.Owner, TbInsure.Beneficiary,
-- TbInsure.Insurer, TbInsure.Institution, TBOldTransaction.PersonID, TBPlanTransaction.PersonID,
-- TBTransaction.PersonID, TBStdAcct.owner
select count(*) as Total from

-- #620 TPersonOrg.Load ("select * from TBPerson where ID=" + ID)
select * from TBPerson where ID=

-- #621 TPersonOrg.NameExists (own ID, name quote-escaped)
select id from TbPerson where id<>%d and Name="%s"

-- #622 TPersonOrg.Save, existing row (date written with the short date format)
Update TbPerson Set Name="%s",[Type]=%d,Address="%s",[Connect]="%s",Birth=#%s#,Sex=%d,Icon=%d where ID=%d

-- #623 TPersonOrg.Save, new row
Insert Into TBPerson ([Name],[Type],Address,[Connect],Birth,Sex,Icon) values("%s",%d,"%s","%s",#%s#,%d,%d)

-- #624 TPersonOrg.Save, new ID
select max(id) as Mid from TBPerson

-- #625 TFixedDepositAcct.GetDefaultRate (rate type of the deposit kind: 0->40, 1->20, 2->10, 3->50, 4->30, 5->25, other->2)
select ARate from HBRate where CurrType=%d and DepoType=%d and DepoTime<=%d order by DepoTime Desc

-- #626 TReminder.SetKindOn
update TBRemindTypeSet set IsRemind=%s where id=%d

-- #627 TStdAcct.Save, new row
insert into TBStdAcct(Name,AcctType,cacct,CurrType,Description,Owner,HideFlag,Finished,writeoff) values("%s",%d,%d,%d,"%s",%d,%d,%s,%d)

-- #628 TStdAcct.Save, new ID
select Max(ID) as MID from TBStdAcct

-- #629 TStdAcct.Save, replace the group memberships (note the trailing blank, verbatim)
delete from TbAcctRelation where AcctID=%d 

-- #630 TStdAcct.Save, one row per group ID (the group ID is text)
Insert into TbAcctRelation (AcctID,GroupID) values (%d,%s)

-- #631 TStdGroup.Save, new group
insert into TBAcctGroup (Name) values ("%s")

-- #632 TStdGroup.Save, new ID
select Max(ID) as xID from TBAcctGroup

-- #633 TStdGroup.Save, existing group
update TBAcctGroup set Name="%s" where ID=%d

-- #634 TTranslList.OpenMoneyProductTransList (leading blank and double blanks verbatim)
 SELECT a.transId,a.AcctID,a.TransObjectID,a.transdate,b.Name as AcctName,c.TransType, d.Name as TransName,c.Description,iif(c.AcctNo1=a.AcctID,AcctNo2,AcctNo1) as CAcct, iif(c.AcctNo1=a.AcctID,abs(c.Sum2),abs(c.Sum1)) as TransSum, c.Sum1+c.SUm2 as Income  from (((TBstatement as a left join TBstdacct as b on a.AcctId=b.ID) left join TBTransaction as C on a.transID=c.id) left join TBTransType as d on c.TransType=d.ID)  where b.AcctType=15 and a.CategoryID=0

-- #635 UpgradeOldBook step 4, name of the old book's current budget
select Name from TBBudget where ID=%d

-- #636 UpgradeOldBook step 10, base currency by remembered name
-- "select TransObjID from TBCurrency where ChineseName=" + '"' + remembered name + '"'   (name not escaped)
select TransObjID from TBCurrency where ChineseName=

-- #637 UpgradeOldBook step 10, current budget by remembered name
-- "select ID from TBBudget where Name=" + '"' + remembered budget name + '"'   (name not escaped)
select ID from TBBudget where Name=

-- #638 RefreshGoalPanel step 2, goals linked to accounts (double blank verbatim)
select a.* from TBGoalSetting a where  a.id in (select goalid from TBGoalAcctRelation b where b.acctid>0)

-- #639 RefreshGoalPanel step 2, rows for GoalProgress(goal, false)
SELECT * FROM TBGoalSetting AS a, TBGoalAcctRelation AS b, TBStatement AS c ,TBStdTransObject AS d, TBStdAcct AS e WHERE a.id=b.goalid AND b.AcctID=c.acctid And c.transObjectid=d.Transobjid and b.AcctID = e.ID and e.HideFlag = 0

-- #640 RefreshGoalPanel step 3, goals over all accounts (double blank verbatim)
select a.* from TBGoalSetting a where  a.id in (select goalid from TBGoalAcctRelation b where b.acctid=0)

-- #641 RefreshGoalPanel step 3, rows for GoalProgress(goal, true)
SELECT * FROM TBStatement AS c ,TBStdTransObject AS d , (select k.* from TbStdAcct as k left join TbInsure as m on k.id = m.acctid where (IsNull(m.AsSave) or m.AsSave=true) and k.HideFlag = 0 ) As e WHERE c.transObjectid=d.Transobjid and c.Acctid=e.id and c.acctid>0

-- #642 ApplySort, heading-click sort template
-- "select * from (" + base query text + ") order by " + SortStr      (SortStr = field name + " ASC" / " DESC")
select * from (

-- #643 ApplySort, example
select * from (select * from TBCategory where ID1=0) order by CName ASC

-- #644 ReloadTree step 4, data-set filter (not a statement; joined by " and " when both apply)
-- HideFlag = 0
-- ID >= 100


-- #645 TDebtAcct.ApplyPrepayment, stored account: RemainSum, RemainTimes + GetPaidCount, RemainTimes, PaySum, AcctID
update TBDebtAcct set RemainSum=%s,Times=%d,PaidTimes=%d,PaySum=%s where AcctID=%d

-- #646 TDebtAcct.SetBeginDate, stored account: BeginDate, EndDate, AcctID
update TBDebtAcct set BeginDate=#%s#,EndDate=#%s# where AcctID=%d

-- #647 TDebtAcct.SetPayFreq, stored account: PayFreq, EndDate, AcctID
update TBDebtAcct set PayFreq=%d,EndDate=#%s# where AcctID=%d

-- #648 TDebtAcct.SetPayMode, stored account: PayMode, AcctID
update TBDebtAcct set PayMode=%d where AcctID=%d

-- #649 TDebtAcct.SetTimesAndRemain, stored account: Times, RemainTimes, EndDate, AcctID
update TBDebtAcct set Times=%d, PaidTimes=%d, EndDate=#%s# where AcctID=%d

-- #650 TDebtAcct.SetCorpusSum, stored account: CorpusSum, RemainSum, AcctID
update TBDebtAcct set CorpusSum=%s,RemainSum=%s where AcctID=%d

-- #651 TBondCalc.DeleteAcctFees(AcctID): the account's own fee rows (Jet 'delete *')
delete * from TBAcctTransFee where AcctID=%d

-- #652 TCheckBook.Settle step 1: one sum per (account, object) up to the settlement date (%s = the settlement date)
select a.*,(select AcctType from TBStdAcct where ID=A.AcctID) as AcctType,(select ObjectTypeID from TBStdTransObject where TransObjID=A.TransObjectID) as ObjType from (SELECT Sum(Amount) AS tAmount, Sum(Cost) AS tCost,AcctID,TransObjectID,Max(TransDate) AS MaxTransDate FROM TBStatement where (TransDate <=#%s#) and (Acctid >0)  GROUP BY AcctID,TransObjectID) as A

-- #653 TCheckBook.Settle step 2: delete statement lines up to the settlement date (trailing blank kept)
Delete FROM TBStatement where TransDate <=#%s# 

-- #654 TCheckBook.Settle step 3: delete transaction headers up to the settlement date (trailing blank kept)
Delete FROM TBTransaction where TDate <=#%s# 

-- #655 TFundSellDlgFm.LoadBackEndBatches step 1: RedeemedUnits = units of earlier back-end redemptions (ID of the edited redemption, fund account, fund)
SELECT SUM(Sum1) as SellSum FROM TBTransaction WHERE TransType=30 AND ID<>%d AND AcctNo1=%d AND AssetID1=%d AND ChargeMode=1

-- #656 TFundSellDlgFm.LoadBackEndBatches step 2: the back-end purchase batches, oldest first (fund account, fund)
SELECT * FROM TBTransaction WHERE TransType in (27, 28, 29) AND AcctNo1=%d AND AssetID1=%d AND ChargeMode=1 ORDER BY TDate,ID

-- #657 TFundSplitDlgFM units before the split (SelBondCodeCloseUp): account, fund, date yyyy-MM-dd, ID of Trans twice
SELECT sum(Amount) as Amount From TBTransaction t,TBStatement s where t.ID=s.TransID and s.AcctID=%d and s.TransObjectID=%d and t.TDate<=#%s# and (t.ID<%d or %d=0)

-- #658 TWasteBookFm.OpenJournal: the journal query (%s = BeginDate, EndDate as yyyy-mm-dd)
SELECT g.ID1,e.*,p.name as Person,c.ChineseName as CurrName,IIf(e.transtype In (1,2),g.cname,e.transname) AS CategoryName FROM (((select a.ID,a.ID as TransId,f.currtype,f.name,iif(a.AcctNo1<>0,a.AcctNo1,a.AcctNo2) as XX,AcctNO1,AcctNO2,a.Description,TransType,PersonID,FIID,Tdate as TransDate,CategoryID,AssetID1,AssetID2,Sum1,Sum2,iif((TransType<11),iif((AcctNo2=0)or(AcctNo2 is null),1,iif((AcctNo1=0)or(AcctNo1 is null),2,0)),iif((Sum2=0)or(Sum2 is null),0,2)) as Cacct,b.Name as TransName FROM TBTransaction AS a, TBTransType as b,tbStdacct AS f WHERE a.transtype in(1,2,3,4,5,6,7,8,9,10,13,14,15,17,18,19,22,23,24,25,26,29,30,31,32,33,34,35,36,37,38,39,40,42,43,46,47,48,52,55,56,57,58,59,60,61,62,63,64,66,67,68) and a.TDate>=#%s# and a.TDate<=#%s# and f.HideFlag=0 and f.writeoff=0 and a.TransType=b.ID and iif(a.AcctNo1<>0,a.AcctNo1=f.ID,a.AcctNo2=f.ID)) e LEFT JOIN TBCategory AS g ON e.CategoryID=g.ID) LEFT JOIN TbPerson AS p ON e.personid=p.ID) LEFT JOIN TBCurrency AS c ON e.Currtype=c.ID ORDER BY e.transdate,e.id

-- #659 THistoryProfitFm.LoadHistory: title query (account ID, object ID)
select *,(select Name from TBStdAcct where ID=%d) as Name from TBStdTransObject where TransObjID=%d

-- #660 THistoryProfitFm.LoadHistory: row query (account ID, object ID)
select a.TDate,d.Name,a.Price,b.Amount,(select e.ESum from TBStatement as e where e.TransObjectID=a.AssetID1 and e.TransID=a.ID) as xSum,(select c.Amount from TBStatement as c where c.TransObjectID=a.AssetID1 and c.TransID=a.ID) as Q from (TBTransaction as a left join TBStatement as b on b.TransID=a.ID and (b.AcctID=a.AcctNo1 or b.AcctID=a.AcctNo2) and b.TransObjectID<>a.AssetID1) left join TBTransType as d on d.ID=a.TransType where a.TransType in (30,31,32,14,18) and b.CategoryID in (22,23,24) and a.AcctNo1=%d and a.AssetID1=%d order by a.TDate desc

-- #661 CreateSecuAcctStat: scratch table, created when missing
Create Table _SecuAcctStat(ObjID integer Constraint IDPK Primary Key, ObjName text(50), Amount money, Cost money, TheValue money, PAL money, PALWithFee money, Price money, MarketPrice money, LowPrice money, ProfitRate money)

-- #662 RefreshHoldings step 3: empty the scratch table
delete from _SecuAcctStat

-- #663 RefreshHoldings step 3: opened for appending rows
select * from _SecuAcctStat

-- #664 RefreshHoldings step 5: holdings query read back
select * from _SecuAcctStat order by ObjName

-- #665 TOpenFundsRegisterFm.EnsureStatTable: scratch table, created when missing
Create Table _FundAcctStat(ObjID integer Constraint IDPK Primary Key, ObjName text(50), Amount money, Cost money, TheValue money, PAL money, PALWithFee money, Price money, MarketPrice money, ProfitRate money)

-- #666 TOpenFundsRegisterFm.FundIdOfCode(Code): the text below is followed by the fund code in double quotation marks (string concatenation; the code must escape the code text)
select TransObjId from TBOpenFund where Code=

-- #667 Rebuild step 3: empty the scratch table
delete from _FundAcctStat

-- #668 Rebuild step 3: opened on a working query for appending
select * from _FundAcctStat

-- #669 Rebuild step 8: holdings query read back
select * from _FundAcctStat order by ObjName

-- #670 TOpenFundsRegisterFm.GetRealizedTotal step 1 (%d = account ID)
select Sum(iif(c.TransType not in(18,26,31,32) and a.ESum>0,a.Cost+a.ESum,0)) as Income,Sum(iif(c.TransType in(18,26,31,32),a.Cost+a.ESum,0)) as Interest from (TBStdAcct AS b Left join TBStatement as a  on a.AcctID=b.ID) left join TBTransaction as c on c.ID=a.TransID where b.ID=%d

-- #671 TOpenFundsRegisterFm.GetRealizedTotal step 2 (%d = account ID)
select Sum(a.Amount) as Income from TBStatement as a left join TBTransaction as b on a.TransID=b.ID where a.AcctID=%d and a.CategoryID=24 and b.TransType=32

-- #672 TPracRegisterFm.UpdateTotals step 1: total cost of the goods account (account ID twice)
SELECT Sum(Sum2) AS TheSum FROM TBTransaction WHERE AcctNo1=%d or AcctNo2=%d

-- #673 GetFirstTransDate
select Min(TDate) as MDate From TBTransAction

-- #674 GetLastTransDate
select Max(TDate) as MDate From TBTransAction

-- #675 TDicList.OpenAcctList where-fragment without IncludeWrittenOff (fragment, not a statement)
writeoff=0

-- #676 TDicList.OpenAcctList where-fragment without IncludeHidden (fragment)
hideFlag=0

-- #677 TDicList.OpenAcctList where-fragment without IncludeFinished (fragment)
finished=false

-- #678 TDicList.OpenBudgets
select ID,Name,Description,CurrTypeID,BeginDate,EndDate,BudgetWay from TBBudget

-- #679 TDicList.OpenObjectMaster, object type 3 with SecuType 0
select b.TransObjID,b.SecuCode,b.SecuName,b.SecuType,CStr(b.SecuType) as SecuTypeName,a.ObjName from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid

-- #680 TDicList.OpenObjectMaster, object type 3 with a SecuType: restriction (fragment; filled with 3 and the SecuType)
a.objecttypeid=%d and b.secutype=%d

-- #681 TDicList.OpenSchedulesAndDiary, assembled from its pieces: search text given, IncludeEnded off, IncludeAcctPlans off, IncludeDiary on; <text> = the search text (the search text has % [ ? # ! in it bracketed)
(select id,Acctid,[type],[describe],begindate from tbschedule where [type]>1 and [Describe] like "%<text>%" and RepeatTimes>ExcutedTimes and EndFlag=false and AcctId<=0) union (select id,0 as Acctid,1 as [type],cstr(content) as [Describe],TheDate as BeginDate from TBDiary where Content like "%<text>%") order by begindate

-- #682 TDicList.OpenSchedulesAndDiary, assembled: no search text, ended and account plans included, IncludeDiary off (diary part "where id=-1")
(select id,Acctid,[type],[describe],begindate from tbschedule where [type]>1) union (select id,0 as Acctid,1 as [type],cstr(content) as [Describe],TheDate as BeginDate from TBDiary where id=-1) order by begindate

-- #683 GetSavingRate: HBRate row condition (fragment; full statement not given)
Currtype=%d and Depotype=%d and Depotime=%d

-- #684 IncludeHidden: investment survey hideflag condition becomes ">=0" instead of "=0" (fragment)
hideflag>=0

-- #685 OpenSavingRates
select * from HBRate

-- #686 SetSavingRate: existence check
select * from HBRate where CurrType=%d and DepoType=%d and DepoTime=%d

-- #687 SetSavingRate: update
update HBRate set ARate=%d where CurrType=%d and DepoType=%d and DepoTime=%d

-- #688 SetSavingRate: insert
insert into HBRate(ARate,CurrType,DepoType,DepoTime) values(%d,%d,%d,%d)

-- #689 TAcctObjBalance.GetSecuCostValues
select a.transobjectid as TransObjID,d.SecuType as Bondtype,d.secuCode as BondId ,d.SecuName as BondName,a.Amount,a.Cost from TBStatement a ,TBStdAcct b ,TBStdTransObject c ,TBSecurities d  where b.hideflag=0 and a.acctid=b.id and a.transobjectid=c.transobjid and a.transobjectid=d.transobjid   and c.objecttypeid=3 and b.currtype=%d and a.transdate<=#%s# ORDER BY a.transobjectid

-- #690 TBondInvestSurvey.GetAcctCashFlow: balance (Withdrawn/Deposited are the same sum further restricted; their text is not given)
select Sum([Amount]) as Bala from TBStatement where Transdate<=#%s# and AcctID=%d and TransObjectID=(select CurrType from TBStdAcct where ID=%d and hideflag=0)

-- #691 TBudget load
select * from TBBudget Where ID=%d

-- #692 TBudget save: update
Update TBBudget set Name="%s",Description="%s",CurrTypeID=%d,BeginDate=#%s#,EndDate=#%s#,BudgetWay=%d  where ID=%D

-- #693 TBudget save: new ID after insert (%s = table name; insert text not given)
select Max(ID) as MaxID from %s

-- #694 TBudget delete: items
delete * from TBBudgetItem where BudgetID=%d

-- #695 TBudget delete: budget row
delete * from TBBudget where ID=%d

-- #696 TBudgetItem save: lookup by budget and category
Select ID from TBBudgetItem where BudgetID = %d and categoryID = %d

-- #697 TBudgetItem delete (the ID is appended)
delete * from TBBudgetItem where ID=

-- #698 TDayList.GetPlanDays (%s = ToDate)
select ID,Cyc,Frequency,RepeatTimes,BeginDate,[Describe],[Type],ExcutedTimes,EndFlag from TBSchedule where Type>1 and BeginDate<=#%s# and AcctId<=0

-- #699 TDayList.QueryDiaries (bounds written as date and time)
select ID,content, TheDate as BeginDate from TBDiary   where TheDate>=#%s#  and TheDate<=#%s# order by TheDate

-- #700 TDiary load
select ID, Content,TheDate from TBdiary  where ID=%d

-- #701 TDiary save: update (Content with doubled quotes)
update  TBDiary Set Content="%s" where ID=%d

-- #702 TDiary save: insert (Content with doubled quotes)
insert into TBDiary (Content,TheDate) values ("%s",#%s#)

-- #703 TDiary save: new ID
select max(Id) as MID from TBDiary

-- #704 TDiary delete (the ID is appended)
delete * from Tbdiary where id=

-- #705 TGoal.OpenGoals (all rows for -1; that text is not given)
select * from TBGoalSetting where GoalType=%d

-- #706 TGoal.NameExists (no escaping stated)
select * from TBGoalSetting where Name="%s" and ID <>%d

-- #707 TGoal.GetMaxID
select Max(ID) as Mid from TBGoalSetting

-- #708 TGoal.DeleteAcctRelations
Delete From TBGoalAcctRelation where GoalID=%d

-- #709 TGoalAcctRelation save (AcctID 0 = all accounts)
Insert into TBGoalAcctRelation (GoalID, AcctID) values(%d, %d)

-- #710 TPrice.SaveSecuPrice: delete that code's row of the day unless IsNew (insert text not given)
Delete * from TBSecuPrice where ObjType=%d and SecuCode="%s" and Pricedate=#%s#

-- #711 TReminder.DeleteRemind, kinds 5, 13, 14 (filled with 5)
update TBRemindTypeSet set isremind=false where id=%d

-- #712 TReminder.DeleteRemind, other kinds
delete from tbremindsetting where id=%d

-- #713 TReminder.GetBudgetTolerance (filled with 5)
select * from TBRemindSetting where RemindType=%d and ObjectID=0

-- #714 TReminder.SetBudgetTolerance: delete
delete * from TBRemindSetting where RemindType=%d and ObjectID=0

-- #715 TReminder.SetBudgetTolerance: insert (%s = the tolerance as a number)
insert into TBRemindSetting(RemindType,ObjectID,MinValue) values(%d,0,%s)

-- #716 TReminder.GetMaturityDays (filled with kinds 5 and 6)
(select a.id,a.name,b.EndDate from TBStdAcct a,TBDepositAcct b where a.writeOff=0 and b.acctid=a.id and b.RemindFlag=0 and a.accttype=%d and a.finished=false) union(select a.id,a.name,b.EndDate from TBStdAcct a,TBDebtAcct b where a.writeoff=0 and b.acctid=a.id and a.accttype=%d and a.finished=false)

-- #717 TReminder.GetReminds kind 1
select * from TBRemindSetting where RemindType=1

-- #718 TReminder.GetReminds kinds 3 and 4 (for funds the name is ShortName from TBOpenFund; that variant's text is not given)
SELECT a.ID,a.ObjectID,a.MinValue,a.MaxValue ,(select SecuName from TBsecurities where TransObjID=a.ObjectID) as ObjName,(select top 1 MessureQuant from TBStdPrice where ObjectID=a.ObjectID and PriceDate =(select max(PriceDate) from TBstdPrice where ObjectID=a.ObjectID)) as CurrentValue From TBRemindSetting as a where remindtype=%d;

-- #719 TReminder.GetReminds kind 10 (filled with type 0)
select * from TBPerson where [type]=%d and Birth is not null

-- #720 TReminder.GetTodayExecutedPlans (%s = today)
select id from TBSchedule where type>1 and LastDate=#%s#

-- #721 TReminder.IsKindOn
select * from TBRemindTypeSet where id=%d

-- #722 TReminder.SetKindOn
update TBRemindTypeSet set IsRemind=%s where id=%d

-- #723 TReminder.OpenSettings
select * from TBRemindSetting where RemindType=%d

-- #724 TReminder.SettingExists
select * from tbremindsetting where RemindType=%d and ObjectID=%d and id<>%d

-- #725 TSchedule load (the ID is appended)
select * from TBschedule where ID=

-- #726 TSchedule save: update (insert text not given)
update TBschedule set AcctID=%d,[Describe]="%s",Begindate=#%s#,Cyc=%d,Frequency=%d,Type=%D,RepeatTimes=%d ,AheadDays=%d ,PlanTransId=%d, AutoExecute=%s ,ExcutedTimes=%d,Endflag=%s where ID=%d

-- #727 TSchedule save: new ID after insert
select max(id) as NewID from TBSchedule

-- #728 TSchedule delete (the ID is appended)
delete * from TBSchedule where ID=

-- #729 TSchedule.DescribeExists (the %s is not quoted in the text)
select [id] from TBSchedule where [describe]=%s and [id]<>%d

-- #730 TSchedule.MarkExecuted (LastDate written as a quoted string)
update TBschedule set ExcutedTimes=%d,LastDate="%s" where ID=%d

-- #731 TStatistic account clause (fragment)
Id in (AcctSetString)

-- #732 TStatistic account clause when the list is empty (fragment)
Id not in (0)

-- #733 TStatistic account-kind clause (fragment)
AcctType in (AcctTypeSetStr)

-- #734 TStatistic clause for an empty kind/object/category/person list (fragment)
not in (-1)

-- #735 TStatistic.GetExchangeDetailSQL: head of the statement (fragment; the rest is described in prose)
 SELECT  c.ID as AcctId,c.Name as AcctName, a.*,

-- #736 TStatistic.GetHoldingSQL: select list (fragment; FROM/WHERE/GROUP BY described in prose)
SELECT a.AcctID,a.TransObjectID,c.ObjectTypeID as ObjType,b.AcctType as AType,b.Owner as PersonID,Sum(iif((aaa.transtype=65 and bbb.categoryid=23) or (bbb.categoryid=71 or bbb.categoryid=76), 0, a.Amount)) AS ASum,iif(IsNull(d.AsSave),false,not(d.AsSave)) as Zero,iif((not zero) or isnull(zero),ASum,0) as Quant,b.CurrType as LocalCurr

-- #737 TStatistic.GetInvestDetailSQL: stock accounts of the securities-account kind SecuTypeStr (sub-select)
select AcctID from TbSecurityAcct where  SecuAcctType=%s

-- #738 BuildReport: empty the scratch table (%s = table name; also  FillAcctSums/FillPersonSums)
delete from %s

-- #739 BuildReport: one row per account (account ID, sum with two decimals)
insert into TbTmpAcctQuant values(%d,%f)

-- #740 BuildReport: report SQL; {GetAssetAcctSQL} = the account SQL of TStatistic.GetAssetAcctSQL spliced in
select iif(t.Acctquant<0,3,iif(f.AType=6,2,1)) as ExtraKind,iif(ExtraKind=1,f.AType,0) as AcctKind,f.Acctid,f.AType,f.PersonId,f.LocalCurr,t.Acctquant from({GetAssetAcctSQL}) as f left join TbTmpAcctQuant as t on f.acctid=t.acctid where t.acctquant<>0

-- #741 FillAssetChart; {GetAssetBalanceSQL} = TStatistic.GetAssetBalanceSQL spliced in
select f.* from ({GetAssetBalanceSQL}) as f left join TbInsure as e on f.acctid=e.acctid where IsNull(e.AsSave) or e.AsSave=true

-- #742 EnsureScratchTables (run when the table is missing)
create table TbTmpPersonQuant(AcctId long ,PersonId long,PersonAcctQuant currency)

-- #743 EnsureScratchTables (run when the table is missing)
create index idx_personid on TbTmpPersonQuant(personid)

-- #744 EnsureScratchTables (run when the table is missing)
create index idx_Acctid on TbTmpPersonQuant(Acctid)

-- #745 EnsureScratchTables (run when the table is missing)
create table TbTmpAcctQuant(AcctId long ,AcctQuant currency)

-- #746 EnsureScratchTables (run when the table is missing)
create index idx_Acctid on TbTmpAcctQuant(Acctid)

-- #747 EnsureScratchTables (run when the table is missing)
create table TbTmpEPersonQuant(AcctId long ,PersonId long,PersonAcctQuant currency)

-- #748 EnsureScratchTables (run when the table is missing)
create index idx_personid on TbTmpEPersonQuant(personid)

-- #749 EnsureScratchTables (run when the table is missing)
create index idx_Acctid on TbTmpEPersonQuant(Acctid)

-- #750 EnsureScratchTables (run when the table is missing)
create table TbTmpEAcctQuant(AcctId long ,AcctQuant currency)

-- #751 EnsureScratchTables (run when the table is missing)
create index idx_Acctid on TbTmpEAcctQuant(Acctid)

-- #752 FillAcctSums / FillPersonSums row insert (account ID, person ID, sum with two decimals)
insert into TbTmpAcctQuant values(%d,%f)

-- #753 FillAcctSums / FillPersonSums row insert (account ID, person ID, sum with two decimals)
insert into TbTmpEAcctQuant values(%d,%f)

-- #754 FillAcctSums / FillPersonSums row insert (account ID, person ID, sum with two decimals)
insert into TbTmpPersonQuant values(%d,%d,%f)

-- #755 FillAcctSums / FillPersonSums row insert (account ID, person ID, sum with two decimals)
insert into TbTmpEPersonQuant values(%d,%d,%f)

-- #756 scratch tables emptied before each fill (%s = table name)
delete from %s

-- #757 BuildReport: report SQL grouping by person; {GetDebtTransSQL} = TStatistic.GetDebtTransSQL spliced in
select iif(m.Acctquant<0,2,1) as AcctKind ,f.*,m.AcctQuant as AcctQuantE,n.PersonAcctQuant as PersonAcctQuantE,t.AcctQuant,p.PersonAcctQuant from({GetDebtTransSQL}) as f ,TbTmpAcctQuant as t,TbTmpEAcctQuant as m, TbTmpEPersonQuant as n,TbTmpPersonQuant as p where (f.acctid=t.acctid) and (f.acctid=p.acctid) and (f.acctid=m.acctid) and (f.acctid=n.acctid) and (f.personid=p.personid) and (f.personid=n.personid) and ((t.Acctquant<0) or (t.Acctquant>0 and f.AType=6)) and ((m.Acctquant<0) or (m.Acctquant>0 and f.AType=6))

-- #758 BuildReport: report SQL without person grouping; {GetDebtTransSQL} spliced in
select iif(m.Acctquant<0,2,1) as AcctKind ,f.*,t.AcctQuant,m.AcctQuant as AcctQuantE,m.AcctQuant as PersonAcctQuantE,t.AcctQuant as PersonAcctQuant from({GetDebtTransSQL}) as f , TbTmpAcctQuant as t,TbTmpEAcctQuant as m where (f.acctid=t.acctid) and (f.acctid=m.acctid) and ((t.Acctquant<0) or (t.Acctquant>0 and f.AType=6)) and ((m.Acctquant<0) or (m.Acctquant>0 and f.AType=6))

-- #759 price history of a security (t = 3)
select a.TransObjID as ObjectID,b.Price,b.ObjectQuant,b.PriceDate from TBSecurities  as a, TBSecuPrice as B  where b.SecuCode=a.SecuCode and B.ObjType = 3 and a.TransObjID = %d order by b.PriceDate

-- #760 price history of an open fund (t = 4)
select a.TransObjID as ObjectID,b.Price,b.ObjectQuant,b.PriceDate from TBOpenFund  as a, TBSecuPrice as B  where b.SecuCode=a.Code and B.ObjType = 4 and a.TransObjID = %d order by b.PriceDate

-- #761 price history of other objects
select a.TransObjID as ObjectID,b.MessureObjectID,b.MessureQuant,b.ObjectQuant,b.PriceDate from TBStdTransObject as a ,TBStdPrice as B  where b.ObjectID=a.TransObjID and a.TransObjID = %d order by b.PriceDate

-- #762 movement query; {GetAcctCapitalDetailSQL} = TStatistic.GetAcctCapitalDetailSQL spliced in
select *,iif(Amount>=0,"流入","流出")as Cashflow from ({GetAcctCapitalDetailSQL})

-- #763 ListDetail off, GroupByAcct on; {movement query} = the statement above; it joins the parts with +
select acctid, Cashflow,sum(b.Amount) as Amount,max(b.categoryID) as categoryID ,max(b.TransDate) as TransDate,Transname ,TransObjectID,transType,AcctCurrType,AcctType,AcctTypeName, description from ({movement query}) b  group by acctid,Transname ,TransObjectID, transType,TransName,AcctCurrType,AcctType,AcctTypeName,Cashflow,description

-- #764 ListDetail off, GroupByAcct off; {movement query} spliced in
select 0 as acctid,Cashflow, sum(b.Amount) as Amount,max(b.categoryID) as categoryID ,max(b.TransDate) as TransDate,Transname ,TransObjectID,transType,AcctCurrType,0 as AcctType,"" as AcctTypeName, description from ({movement query}) b  group by Transname ,TransObjectID, transType,TransName,AcctCurrType,Cashflow,description

-- #765 report query; {GetHoldingSQL} = TStatistic.GetHoldingSQL spliced in
select * from  ({GetHoldingSQL}) where Quant<>0

-- #766 goods list; {GetHoldingSQL} spliced in
Select a.Acctid,a.TransObjectid,a.LocalCurr,a.Quant as Quantity ,c.PracName ,c.Type as PracKind, b.TypeName as PracKindName ,c.MessureObjID,c.Value * Quantity as EstimateQuant From TbPracObj as c,TBPracType as b,({GetHoldingSQL}) as a where  a.TransObjectid=c.Transobjid and c.type=b.id and a.quant > 0

-- #767 report query; {GetHoldingSQL} spliced in
Select e.Acctid,e.TransObjectID,e.ObjType,e.AType,e.Quant,e.LocalCurr From ({GetHoldingSQL}) as e where  e.ObjType=1 and e.Quant>0

-- #768 chart query; {GetHoldingSQL} spliced in
SELECT e.AType as AcctType, e.Acctid,e.LocalCurr,e.transobjectid,e.Quant as Bala FROM ({GetHoldingSQL}) as e where e.ObjType=1 and e.Quant>0 order by AcctId

-- #769 accounts of the page (stock accounts and their cash accounts)
SELECT a.Acctid,iif(b.CAcct=0,a.Acctid,b.CAcct) as CAcct From TBSecurityAcct as a,TBStdAcct as b WHERE a.acctid=b.id

-- #770 accounts: appended for "所有A股账户" (%s = 1) and "所有B股账户" (%s = 2,3) (fragment)
 and a.secuaccttype in (%s)

-- #771 market value per price date and account (account list, begin and end date)
SELECT Pricedate,sum(a3.price*a4.amount) as TotalPrice,a1.id as acctid,a1.currtype FROM TbStdAcct as a1, (select  a.Transobjid,b.pricedate,b.price/b.Objectquant as price from TBSecurities as a,Tbsecuprice as b where a.secucode=b.secucode and ObjType = 3) AS a3,  TBStatement AS a4 WHERE a4.Acctid In (%s) And a4.Transobjectid=a3.Transobjid and a1.id=a4.acctid and a4.TransDate<=a3.pricedate and a3.pricedate>=#%s# and a3.pricedate<=#%s# GROUP BY pricedate,a1.id,a1.currtype

-- #772 cash lines of the cash accounts (cash-account list, last date)
SELECT a1.TransDate,a1.acctid,Amount as TotalPrice,a2.currtype FROM TBstatement as a1,TbStdAcct as a2 WHERE a1.acctid=a2.id and a1.acctid in (%s) And TransObjectID=a2.currtype And a1.TransDate<=#%s# order by a1.TransDate ASC

-- #773 index values (code "399001" or "1A0001", last date)
SELECT * from TBSecuPrice where SecuCode ='%s' and PriceDate<=#%s# order by PriceDate ASC

-- #774 deposit-rate line: currency lookup; it gives only the fragment `ChineseName like` followed by the (downloaded) name and "%" (fragment)
ChineseName like

-- #775 stored prices of the day (ObjType 3)
select SecuCode,Price from TBSecuPrice where PriceDate=#%s# and ObjType=%d

-- #776 stored net values of the day (ObjType 4)
select SecuCode,Price from TBSecuPrice where PriceDate=#%s# and ObjType=%d

-- #777 FormCreate: all deposit rates (OpenSavingRates)
select * from HBRate

-- #778 AcctRemindQry
select * from TBRemindSetting where RemindType=1

-- #779 CreditRemindQry
select * from TBRemindSetting where RemindType=2

-- #780 credit limits of the cards ("透支限额" column)
select * from TBCreditCardAcct

-- #781 SecusRemindQry
select * from TBRemindSetting where RemindType=3

-- #782 OpenRemindQry
select * from tbremindsetting where remindtype=4

-- #783 RefreshData: budget list (TDicList.OpenBudgets)
select ID,Name,Description,CurrTypeID,BeginDate,EndDate,BudgetWay from TBBudget

-- #784 "删除": the budget's items
delete * from TBBudgetItem where BudgetID=%d

-- #785 "删除": the budget row
delete * from TBBudget where ID=%d

-- #786 TStdTransaction.LoadStatements (statement lines of one transaction; also )
select * from %s where TransId=%d order by ID

-- #787 TIncExp.SetCategory (category kind; also )
select CType from TBCategory where ID=%d

-- #788 TOpenFundObj: a new fund row found by its code after saving
select TransObjID from TBOpenFund where Code='%s'

-- #789 TReminder.IsKindOn (reminder switch of one kind; also )
select * from TBRemindTypeSet where id=%d

-- #790 TReminder.OpenSettings (settings rows of one kind; also )
select * from TBRemindSetting where RemindType=%d

-- #791 TReminder.CheckSecurities (kind 3; also )
SELECT a.ID,a.ObjectID,a.MinValue,a.MaxValue ,(select SecuName from TBsecurities where TransObjID=a.ObjectID) as ObjName,(select top 1 MessureQuant from TBStdPrice where ObjectID=a.ObjectID and PriceDate =(select max(PriceDate) from TBstdPrice where ObjectID=a.ObjectID)) as CurrentValue From TBRemindSetting as a where remindtype=%d;

-- #792 TReminder.CheckFunds (kind 4; also )
SELECT a.ID,a.ObjectID,a.MinValue,a.MaxValue ,(select ShortName from TBOpenFund where TransObjID=a.ObjectID) as ObjName,(select MessureQuant from TBStdPrice where ObjectID=a.ObjectID and PriceDate =(select max(PriceDate) from TBstdPrice where ObjectID=a.ObjectID)) as CurrentValue From TBRemindSetting as a where remindtype=%d;

-- #793 TReminder.CheckBirthdays (kind 10, formatted with 0; also )
select * from TBPerson where [type]=%d and Birth is not null

-- #794 TReminder.CheckMaturities (kind 12, formatted with 5; also )
select a.id,a.name,b.EndDate,a.accttype from TBStdAcct a,TBDebtAcct b where a.writeoff=0 and b.acctid=a.id and a.accttype=%d and a.finished=false and b.paymode<>0

-- #795 system-information document, section AcctList (accounts with bank details, online state, deposit row)
select a1.*,acctno,CardNo,ClientNo,Rate,Contact,Tele,IsOnline,BankID,[Password],LastDownloadDate,OnlineBalance,a4.* from (((select a.id,a.Name,a.Description,a.AcctType,b.name as TypeName,c.ChineseName as currname,c.CashOrBill as currtype, a.WriteOff as WriteOff from TBStdAcct as a,TBAcctType as b, TBCurrency as c where a.AcctType=b.ID and a.CurrType=c.TransObjID) as a1 left join TBAcctDetail as a2 on a1.id=a2.acctid) left join TbAcctState as a3 on a1.id=a3.acctid) left join TBDepositAcct as a4 on a1.id=a4.acctid

-- #796 system-information document, section AcctGroupList (groups with their detail rows)
SELECT * FROM (select * from (select a.id,a.Name from TBAcctGroup as a) as d left join (select acctid,AcctNo,CardNo,ClientNo,isOnline,BankID,Groupid from TBAcctDetail) as e on  d.id=e.groupid) AS g

-- #797 exporter, fee-table section (public table plus per-account tables)
select [Type], YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF,0 as Acctid, "" as Acctname from TBTransFee where Type<=10 union select Type, YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF, AcctID,Name as acctname from TBAcctTransFee,TBStdAcct where TBAcctTransFee.acctid=TBstdAcct.id order by Acctid

-- #798 exporter, reminder-settings section: switches
select * from TBRemindTypeSet

-- #799 exporter, reminder-settings section: thresholds
select * from TBRemindSetting

-- #800 exporter transaction list: transactions of the export window (dates in the program's short date form)
"select Id,TransType,AcctNo1,AcctNo2 from TbTransaction where TDate between #" + BeginDate + "# and #" + EndDate + "# order by [id]"

-- #801 exporter transaction list: the allotment record related to an order (kinds 60, 61)
"select Id,TransType,AcctNo1,AcctNo2 from TbTransaction where TransBID = " + TransBID + " and ID <> " + the order's id + " and TDate between #" + BeginDate + "# and #" + EndDate + "# order by [id]"

-- #802 TImport.ClearForUpgrade, first statement (old-book upgrade, on the new book)
delete * from TbPerson

-- #803 TImport.ClearForUpgrade, second statement
delete * from TbStdAcct

-- #804 TImport.ClearForUpgrade, third statement (preset categories below 100 stay)
Delete * from TbCategory where id>=100

-- #805 TImport.HasTransactionsAfter (Date formatted "yyyy-MM-dd")
"select id from TBTransaction where (AcctNo1=" + id + " or AcctNo2=" + id + ") and TDate>#" + Date as "yyyy-MM-dd" + "#"

-- #806 PrepareAccountWindows: delete statement lines (formatted with the account id twice and two clause texts)
Delete  from TBSTATEMENT where TransId in (select id from TBTransaction where (AcctNo1=%d or AcctNo2=%d) %s %s)

-- #807 PrepareAccountWindows: delete transactions (same arguments)
Delete  from TBTransaction where (AcctNo1=%d or AcctNo2=%d) %s %s

-- #808 PrepareAccountWindows: clause text for earlier online adjustments (first %s; second %s empty)
" and FIID=" + the quoted text 'OnlineBalaAdjust'

-- #809 PrepareAccountWindows: window clause, lower bound (BEGINDATE text of the document, unchanged)
"and TDate>=#" + the BEGINDATE text + "#"

-- #810 PrepareAccountWindows: window clause, upper bound appended (ENDDATE text of the document, unchanged)
" and TDate<=#" + the ENDDATE text + "#"

-- #811 ApplyOnlineBalances: the account's latest transaction date
"select max(TDate) as lastdate from TBTransaction where (AcctNo1=" + id + " or AcctNo2=" + id + ")"

-- #812 AddGoodsType: insert a goods type (the type name from the document)
insert into TBPracType(TypeName) values("%s")

-- #813 AddGoodsType: the new type's id
select max(id) as fid from tbpractype 

-- #814 ImportReminderSettings: switches opened for editing
select * from TBRemindTypeSet

-- #815 ImportReminderSettings: thresholds opened for locate/edit/append
select * from TBRemindSetting

-- #816 IsNewOnlineRecord (account id, GUID from the imported file)
select FIID from TBTransaction where AcctNo1=%s AND FIID='%s'

-- #817 FindOrCreateCategory (category name from the imported file)
select id from TBCategory where CName='%s'

-- #818 ImportFundRecord (fund code from the imported file)
select TransObjID from TBOpenFund where Code='%s'

-- #819 TIncExp.SetAcctID (companion: the account's currency from column Currtype)
select * from TBStdAcct where ID=%d

-- #820 TStdTransaction.Save: does the header row exist (HasRecords)
select * from %s where ID=%d

-- #821 TStdTransaction.Save: update of an existing header row
Update %s set TransType=%d,Price=%s,PersonID=%d ,Description="%s" ,FIID="%s",Commission=%s,TotalFee=%s ,TDate="%S" ,UpdateTime="%S"  where ID=%d

-- #822 TStdTransaction.Save: insert of a new header row
Insert into %s (TransType,Price,PersonID,Description,FIID,Commission,TotalFee,TDate,UpdateTime) values (%d,%s,%d,"%s","%s",%s,%s,"%s","%s")

-- #823 TStdTransaction.Save: the new row's ID (largest ID)
select Max(ID) as MaxID from %s

-- #824 TStdTransaction.Save: remove the old statement lines
delete * from %s where TransId=%d

-- #825 TStdTransaction.Save: insert one statement line
Insert into %s (TransID,AcctID,CategoryID,TransObjectID,Amount,Cost,ESum,TransDate,Description) values(%d,%d,%d,%d,%s,%s,%s,"%s","%s")

-- #826 TStdTransaction.Save: final header update
Update %s set CategoryID=%d,AcctNo1=%d,AcctNo2=%d,Sum1=%s,Sum2=%s,AssetID1=%d,AssetID2=%d where ID=%d

-- #827 TStdTransaction.Load
select * from %s where ID=%d

-- #828 LoadByID (TransType of the row)
select * from %s where Id=%d

-- #829 TStdTransaction.Delete: statement lines
Delete  from %s where TransId=%d

-- #830 TStdTransaction.Delete: header row
Delete from %s where Id=%d

-- #831 GetAccounts: usable money accounts
select * from  TBStdAcct as a where AcctType in(1,2,3,4) and a.writeoff=0 and a.HideFlag=0 and a.Finished=0 

-- #832 GetAccounts: insert the cash account into a book without a usable account
Insert into TBStdAcct (AcctType,CurrType,Name) values(1,1,"我的现金账")

-- #833 GetAccounts: usable money accounts, re-read after the insert
select a.* from tbStdAcct as a where AcctType in(1,2,3,4) and a.writeoff=0 and a.HideFlag=0 and a.Finished=0 

-- #834 GetExpenseCategories
select a.* from tbcategory as a where a.CType=2 

-- #835 GetPersons
select ID,Name from TBPerson where type <> 2 

-- #836 TBook.HasPassword and TBook.CheckPassword (SysValue of row 2)
select * from TBsystem where ID=2 

-- #837 GetDefaultAcctID step 1 and SetDefaultAcctID step 1 (row 5)
select * from  TBSystem where ID=5

-- #838 GetDefaultAcctID step 2: the stored default account's name
select * from TBStdAcct where ID=%d

-- #839 GetDefaultAcctID step 3: first usable money account
select * from  TBStdAcct as a where AcctType in(1,2,3,4) and a.writeoff=0 and a.HideFlag=0 and a.Finished=0 

-- #840 SetDefaultAcctID: update row 5 (empty NameValue, the id as text, 5)
Update TBsystem Set Namevalue="%s",SysValue="%s" where Id=%d

-- #841 SetDefaultAcctID: insert row 5 (5, a single blank, the id as text)
Insert into TBsystem (ID,Namevalue,SysValue) values(%d,"%s","%s")

-- #842 CheckBalances step 2: does the watched account exist
select * from TBStdAcct where ID=%d

-- #843 CheckBalances step 3 and CheckCreditCards step 3: balance of an account over all statement lines
select sum(Amount)as Bala from TBStatement where AcctID=%d

-- #844 CheckCreditCards step 2: credit-card account with its limit
select a.ID,a.Name,a.CurrType,b.limited from TBStdAcct as a left join TBCreditCardAcct as b on a.ID=b.AcctId where a.ID=%d and a.AcctType=3
