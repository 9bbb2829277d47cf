-- The tables of the contact directory for SQL Server (run in the database the server hands out).
-- VarChar holds text in the database's code page: create the database with a Chinese collation such as
-- Chinese_PRC_CI_AS, so names keep their characters, lengths count GBK bytes and names sort by pinyin.
-- The file is UTF-8: run it with "sqlcmd -f 65001".
-- The client adds CustomField21-50, FieldName21-50 and the table ContactInfo when it first connects.

CREATE TABLE ContactManInfo (
    ContactManID Int IDENTITY(1,1) PRIMARY KEY,
    Name VarChar(50),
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
    CorpName VarChar(120),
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
    AddTime DateTime,
    UpdateTime DateTime,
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
GO

CREATE TABLE ContactGroup (
    GroupID Int IDENTITY(1,1) PRIMARY KEY,
    GroupName VarChar(50),
    ParentGroupID Int,
    SortNum Int
);
GO

CREATE TABLE Sex (
    SexID SmallInt,
    SexName VarChar(50)
);
GO

CREATE TABLE CustomField (
    FieldID Int IDENTITY(1,1) PRIMARY KEY,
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
GO

CREATE TABLE AddressFieldCustom (
    NewGroupID Int NOT NULL DEFAULT 0,
    Name VarChar(50),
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
    CorpName VarChar(50),
    BirthDay VarChar(50),
    BirthDay2 VarChar(50),
    GroupID VarChar(50),
    WangWang VarChar(50),
    FetionNo VarChar(50),
    Remark VarChar(50),
    Remark2 VarChar(50)
);
GO

CREATE TABLE Pic (
    PicID Int IDENTITY(1,1) PRIMARY KEY,
    ContactManID Int,
    Title VarChar(255),
    FileName VarChar(255),
    FileExt VarChar(20),
    PicType SmallInt,
    Picture Image,
    Remark VarChar(255)
);
GO

CREATE TABLE Accessories (
    AccessoriesID Int IDENTITY(1,1) PRIMARY KEY,
    ContactManID Int,
    FileName VarChar(255),
    FileSize VarChar(50),
    CreateDate DateTime,
    SavePos SmallInt,
    FileContent Image,
    FilePath VarChar(255),
    AbsoluteFilePath VarChar(255),
    Remark VarChar(255)
);
GO

-- Photos and attachments are read by contact.
CREATE INDEX IX_Pic_ContactManID ON Pic (ContactManID);
GO
CREATE INDEX IX_Accessories_ContactManID ON Accessories (ContactManID);
GO

CREATE TABLE SysParam (
    ParamName VarChar(50),
    ParamValue VarChar(255)
);
GO

CREATE TABLE UserInfo (
    UserID Int IDENTITY(1,1) PRIMARY KEY,
    UserName VarChar(30),
    LoginName VarChar(30),
    PassWord VarChar(30),
    IsValid SmallInt,
    PassQuestion VarChar(120),
    PassQA VarChar(120),
    UserType SmallInt,
    EditRight Int
);
GO

CREATE TABLE ReportType (
    ReportTypeID Int IDENTITY(1,1) PRIMARY KEY,
    ReportTypeName VarChar(50)
);
GO

CREATE TABLE ReportList (
    ReportID Int IDENTITY(1,1) PRIMARY KEY,
    ReportTypeID Int,
    ReportName VarChar(120),
    AddDate DateTime,
    IsDefault SmallInt,
    Remark VarChar(255),
    ReportContent Image,
    ReportFilePath VarChar(255)
);
GO

CREATE TABLE Diary (
    DiaryID Int IDENTITY(1,1) PRIMARY KEY,
    Title VarChar(120),
    DiaryDate DateTime,
    Content Text,
    IsAlert SmallInt,
    UserNum SmallInt,
    Flag SmallInt,
    Weather VarChar(50)
);
GO

CREATE TABLE MailCfg (
    MailServer VarChar(120),
    MailAddress VarChar(120),
    MailUser VarChar(120),
    MailPass VarChar(120),
    SenderName VarChar(120)
);
GO

CREATE TABLE MobileArea (
    num VarChar(20),
    Area VarChar(50),
    CardType VarChar(50)
);
GO

INSERT INTO Sex (SexID, SexName) VALUES (1, N'男');
INSERT INTO Sex (SexID, SexName) VALUES (2, N'女');
GO
