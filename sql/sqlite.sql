-- The tables of the contact directory for the embedded SQLite database.
-- Made by vmaddress-createdb, which registers the GBK collation the name columns sort by.
-- Dates are text: "yyyy-MM-dd" for day columns, "yyyy-MM-dd HH:mm:ss" for date-time columns.
-- The client adds CustomField21-50, FieldName21-50 and the table ContactInfo when it first connects.

CREATE TABLE ContactManInfo (
    ContactManID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name VarChar(50) COLLATE GBK,
    Sex SmallInt,
    PersonPhone VarChar(50),
    PersonPhone2 VarChar(50),
    CorpPhone VarChar(50),
    CorpPhone2 VarChar(50),
    MobilePhone VarChar(50),
    MobilePhone2 VarChar(50),
    FaxNum VarChar(50),
    FaxNum2 VarChar(50),
    Address VarChar(200),
    ZipCode VarChar(20),
    Url VarChar(120),
    Email VarChar(120),
    CorpEmail VarChar(120),
    CorpPage VarChar(120),
    OICQ VarChar(20),
    MSN VarChar(120),
    WangWang VarChar(20),
    FetionNo VarChar(20),
    CorpName VarChar(120) COLLATE GBK,
    AccountBank VarChar(120),
    AccountNo VarChar(50),
    TaxNo VarChar(50),
    BirthDay DateTime,
    BirthDay2 DateTime,
    LastContactDate DateTime,
    GroupID SmallInt,
    IsDefault SmallInt,
    ManKind SmallInt,
    CustomerType SmallInt,
    CustomerTypeID SmallInt,
    CustomerLevelID SmallInt,
    StateID SmallInt,
    StateName VarChar(50),
    CityID SmallInt,
    CityName VarChar(50),
    IsMember VarChar(18),
    IsValid SmallInt,
    Remark VarChar(255),
    Remark2 VarChar(500),
    PY VarChar(50),
    AddTime Date,
    UpdateTime Date,
    CustomField1 VarChar(120),
    CustomField2 VarChar(120),
    CustomField3 VarChar(120),
    CustomField4 VarChar(120),
    CustomField5 VarChar(120),
    CustomField6 VarChar(120),
    CustomField7 VarChar(120),
    CustomField8 VarChar(120),
    CustomField9 VarChar(120),
    CustomField10 VarChar(120),
    CustomField11 VarChar(120),
    CustomField12 VarChar(120),
    CustomField13 VarChar(120),
    CustomField14 VarChar(120),
    CustomField15 VarChar(120),
    CustomField16 VarChar(120),
    CustomField17 VarChar(120),
    CustomField18 VarChar(120),
    CustomField19 VarChar(120),
    CustomField20 VarChar(120)
);

CREATE TABLE ContactGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName VarChar(50) COLLATE GBK,
    ParentGroupID Int,
    SortNum Int
);

CREATE TABLE Sex (
    SexID SmallInt,
    SexName VarChar(50)
);

CREATE TABLE CustomField (
    FieldID INTEGER PRIMARY KEY AUTOINCREMENT,
    FieldName1 VarChar(50),
    FieldName2 VarChar(50),
    FieldName3 VarChar(50),
    FieldName4 VarChar(50),
    FieldName5 VarChar(50),
    FieldName6 VarChar(50),
    FieldName7 VarChar(50),
    FieldName8 VarChar(50),
    FieldName9 VarChar(50),
    FieldName10 VarChar(50),
    FieldName11 VarChar(50),
    FieldName12 VarChar(50),
    FieldName13 VarChar(50),
    FieldName14 VarChar(50),
    FieldName15 VarChar(50),
    FieldName16 VarChar(50),
    FieldName17 VarChar(50),
    FieldName18 VarChar(50),
    FieldName19 VarChar(50),
    FieldName20 VarChar(50)
);

CREATE TABLE AddressFieldCustom (
    NewGroupID Int NOT NULL DEFAULT 0,
    Name VarChar(50) COLLATE GBK,
    Sex VarChar(50),
    PersonPhone VarChar(50),
    PersonPhone2 VarChar(50),
    CorpPhone VarChar(50),
    CorpPhone2 VarChar(50),
    MobilePhone VarChar(50),
    MobilePhone2 VarChar(50),
    Address VarChar(50),
    IsDefault VarChar(50),
    Url VarChar(50),
    Email VarChar(50),
    CorpEmail VarChar(50),
    OICQ VarChar(50),
    MSN VarChar(50),
    LastContactDate VarChar(50),
    FaxNum VarChar(50),
    FaxNum2 VarChar(50),
    CustomerType VarChar(50),
    StateID VarChar(50),
    CityID VarChar(50),
    ZipCode VarChar(50),
    AccountBank VarChar(50),
    AccountNo VarChar(50),
    TaxNo VarChar(50),
    CustomerTypeID VarChar(50),
    CustomerLevelID VarChar(50),
    IsMember VarChar(50),
    CorpName VarChar(50) COLLATE GBK,
    BirthDay VarChar(50),
    BirthDay2 VarChar(50),
    GroupID VarChar(50),
    WangWang VarChar(50),
    FetionNo VarChar(50),
    Remark VarChar(50),
    Remark2 VarChar(50)
);

CREATE TABLE Pic (
    PicID INTEGER PRIMARY KEY AUTOINCREMENT,
    ContactManID Int,
    Title VarChar(255),
    FileName VarChar(255),
    FileExt VarChar(20),
    PicType SmallInt,
    Picture Blob,
    Remark VarChar(255)
);

CREATE TABLE Accessories (
    AccessoriesID INTEGER PRIMARY KEY AUTOINCREMENT,
    ContactManID Int,
    FileName VarChar(255),
    FileSize VarChar(50),
    CreateDate DateTime,
    SavePos SmallInt,
    FileContent Blob,
    FilePath VarChar(255),
    AbsoluteFilePath VarChar(255),
    Remark VarChar(255)
);

-- Photos and attachments are read by contact.
CREATE INDEX IX_Pic_ContactManID ON Pic (ContactManID);
CREATE INDEX IX_Accessories_ContactManID ON Accessories (ContactManID);

CREATE TABLE SysParam (
    ParamName VarChar(50),
    ParamValue VarChar(255)
);

CREATE TABLE UserInfo (
    UserID INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName VarChar(30),
    LoginName VarChar(30),
    PassWord VarChar(30),
    IsValid SmallInt,
    PassQuestion VarChar(120),
    PassQA VarChar(120),
    UserType SmallInt,
    EditRight Int
);

CREATE TABLE ReportType (
    ReportTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
    ReportTypeName VarChar(50)
);

CREATE TABLE ReportList (
    ReportID INTEGER PRIMARY KEY AUTOINCREMENT,
    ReportTypeID Int,
    ReportName VarChar(120),
    AddDate DateTime,
    IsDefault SmallInt,
    Remark VarChar(255),
    ReportContent Blob,
    ReportFilePath VarChar(255)
);

CREATE TABLE Diary (
    DiaryID INTEGER PRIMARY KEY AUTOINCREMENT,
    Title VarChar(120),
    DiaryDate DateTime,
    Content Text,
    IsAlert SmallInt,
    UserNum SmallInt,
    Flag SmallInt,
    Weather VarChar(50)
);

CREATE TABLE MailCfg (
    MailServer VarChar(120),
    MailAddress VarChar(120),
    MailUser VarChar(120),
    MailPass VarChar(120),
    SenderName VarChar(120)
);

CREATE TABLE MobileArea (
    num VarChar(20),
    Area VarChar(50),
    CardType VarChar(50)
);

INSERT INTO Sex (SexID, SexName) VALUES (1, '男');
INSERT INTO Sex (SexID, SexName) VALUES (2, '女');
