/*
 * Creates the main window's datasets, the data sources over them and an in-memory table of four
 * address cards, then gives the contact datasets their calculated and lookup fields.
 * CreateDatasets only builds objects. AttachDatasets later hands every query the data module's
 * connection, and only then can any of them open. While rows are fetched, the two calc handlers
 * fill RecID from the record number, and PersonBirth2 from BirthDay. The lookup fields read the
 * Sex and Group datasets, so those two must be created before DefineContactFields runs.
 */
#include "client/main/U_Main.h"

#include "client/main/ContactList.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/MemData.h"

namespace client {

namespace {

// An empty SQL string leaves the dataset without a statement; such datasets get their SQL set
// later, just before they open.
vm::Dataset* query(const char* name, const char* sql, QObject* parent) {
    auto* dataset = new vm::Dataset(parent);
    dataset->setObjectName(QString::fromLatin1(name));
    if (*sql)
        dataset->setSql(QString::fromLatin1(sql));
    return dataset;
}

vm::DataSource* source(const char* name, vm::Dataset* dataset, QObject* parent) {
    auto* dataSource = new vm::DataSource(dataset, parent);
    dataSource->setObjectName(QString::fromLatin1(name));
    return dataSource;
}

} // namespace

// The datasets the client's windows share; they reach the database once the data module has connected.
void TFm_Main::CreateDatasets() {
    ADOQ_Group = query("ADOQ_Group", "", this);
    ADOQ_SexDic = query("ADOQ_SexDic", "Select * from Sex", this);
    ADOQ_Contact = query("ADOQ_Contact", "Select * from ContactManInfo", this);
    // Must run after ADOQ_Group and ADOQ_SexDic exist, because the lookup fields keep pointers to
    // those two datasets; running it earlier would hand them null.
    DefineContactFields(ADOQ_Contact);
    ADOQ_Tmp = query("ADOQ_Tmp", "", this);
    ADOQ_Exec = query("ADOQ_Exec", "", this);
    ADOQ_CustomField = query("ADOQ_CustomField", "Select * From CustomField ", this);
    ADOQ_Export = query("ADOQ_Export", "Select * from ContactManInfo", this);
    DefineContactFields(ADOQ_Export);
    ADOQ_ContactInfo = query("ADOQ_ContactInfo", "", this);
    ADOQ_ContactInfo->addCalculatedField(QStringLiteral("RecID"), vm::FieldType::Integer);
    connect(ADOQ_ContactInfo, &vm::Dataset::calcFields, this, &TFm_Main::ADOQ_ContactInfoCalcFields);
    ADOQ_Alert = query("ADOQ_Alert", "", this);

    // A memory table with no database behind it, so AttachDatasets leaves it out. It gets 16 text
    // fields: Name1–Name4 (50 each), Phone1–Phone4 (100), Address1–Address4 (120) and
    // Email1–Email4 (100). All fields are added before open().
    dxM_PrintAddress = new vm::MemData(this);
    dxM_PrintAddress->setObjectName(QStringLiteral("dxM_PrintAddress"));
    const struct {
        const char* prefix;
        int size;
    } cardFields[] = {{"Name", 50}, {"Phone", 100}, {"Address", 120}, {"Email", 100}};
    for (const auto& field : cardFields) {
        for (int i = 1; i <= 4; ++i)
            dxM_PrintAddress->addField(QString::fromLatin1(field.prefix) + QString::number(i), vm::FieldType::Text,
                                       field.size);
    }
    dxM_PrintAddress->open();

    DS_Contact = source("DS_Contact", ADOQ_Contact, this);
    DS_Group = source("DS_Group", ADOQ_Group, this);
    DS_CustomField = source("DS_CustomField", ADOQ_CustomField, this);
    DS_SexDic = source("DS_SexDic", ADOQ_SexDic, this);
    DSPrint2 = source("DSPrint2", ADOQ_Export, this);
    DS_ContactInfo = source("DS_ContactInfo", ADOQ_ContactInfo, this);
    DS_PrintAddress = source("DS_PrintAddress", dxM_PrintAddress, this);
    // Runs last, once every data source it may bind to exists.
    CreatePrintReports();
}

// The contact list and the selected rows carry the row number, the birthday's month and day, and the names of
// the sex and of the group.
void TFm_Main::DefineContactFields(vm::Dataset* dataset) {
    dataset->addCalculatedField(QStringLiteral("RecID"), vm::FieldType::Integer);
    dataset->addCalculatedField(QStringLiteral("PersonBirth2"), vm::FieldType::Text, 10);
    dataset->addLookupField(QStringLiteral("SexName"), vm::FieldType::Text, QStringLiteral("Sex"), ADOQ_SexDic,
                            QStringLiteral("SexID"), QStringLiteral("SexName"), 50);
    dataset->addLookupField(QStringLiteral("GroupName"), vm::FieldType::Text, QStringLiteral("GroupID"), ADOQ_Group,
                            QStringLiteral("GroupID"), QStringLiteral("GroupName"), 50);
    connect(dataset, &vm::Dataset::calcFields, this, &TFm_Main::ADOQ_ContactCalcFields);
}

void TFm_Main::AttachDatasets(vm::Connection* connection) {
    // Same connection for every query; dxM_PrintAddress is absent because it is held in memory.
    for (vm::Dataset* dataset : {ADOQ_Contact, ADOQ_Group, ADOQ_Tmp, ADOQ_Exec, ADOQ_CustomField, ADOQ_SexDic,
                                 ADOQ_Export, ADOQ_ContactInfo, ADOQ_Alert})
        dataset->setConnection(connection);
}

// Closing first lets the new SQL take effect, and the reopen refetches the sex rows that the
// SexName lookups read.
void TFm_Main::ReopenSexQuery() {
    ADOQ_SexDic->close();
    ADOQ_SexDic->setSql(QStringLiteral("Select * from Sex"));
    ADOQ_SexDic->open();
}

void TFm_Main::ADOQ_ContactCalcFields(vm::Dataset* dataset) {
    // RecID is derived from the dataset's current record number and PersonBirth2 from the raw
    // BirthDay value; both are recomputed for each row the dataset calculates.
    dataset->fieldByName(QStringLiteral("RecID"))->setValue(RecID(dataset->recNo()));
    dataset->fieldByName(QStringLiteral("PersonBirth2"))
        ->setValue(PersonBirth2(dataset->fieldByName(QStringLiteral("BirthDay"))->value()));
}

void TFm_Main::ADOQ_ContactInfoCalcFields(vm::Dataset* dataset) {
    dataset->fieldByName(QStringLiteral("RecID"))->setValue(RecID(dataset->recNo()));
}

} // namespace client
