#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class QComboBox;
class QUdpSocket;
class QWidget;

namespace vm {
class Connection;
class Dataset;
class DataSource;
} // namespace vm

namespace client {

// The data module: the connection every window of the client works on, its shared queries, the preparation of the
// database after connecting, and the database-wide parameters.
class TDM_Main : public QObject {
    Q_OBJECT
public:
    explicit TDM_Main(QObject* parent = nullptr);
    ~TDM_Main() override;

    vm::Connection* ADOC_NSM;
    vm::Dataset* ADOQTmp;
    vm::Dataset* ADOQExec;
    vm::Dataset* ADOQ_Tmp;
    // Stays open on AddressFieldCustom after the preparation; the caption row the windows read.
    vm::Dataset* ADOQ_FieldCustom;
    vm::DataSource* DS_FieldCustom;

    // Run after every successful connection; the first failing step throws and ends it.
    void PrepareDatabase();
    void EnsureFieldCaptionRow();
    void EnsureReportTypes();
    void EnsureCustomFields21To40();
    void EnsureCustomFields41To50();
    void EnsureContactInfoTable();

    // Never fails: a missing row is added with the default, an empty value or any failure gives the default.
    QString GetSysParam(const QString& name, const QString& defaultValue);
    // Failures reach the caller; a missing row is not created.
    void SetSysParam(const QString& name, const QString& value);

    // Adds "   " keyed "-99", then one item per row of the table (the key column's value as the item's data).
    void FillComboFromTable(QComboBox* combo, const QString& table, const QString& condition,
                            const QString& displayColumn, const QString& keyColumn);
    void FreeComboItemData(QComboBox* combo);

    // "自定义字段" + the number in Chinese numerals.
    static QString CustomFieldCaption(int number);
    // The caption columns of AddressFieldCustom with the caption a new row gets in each.
    static QList<std::pair<QString, QString>> DefaultFieldCaptions();

    // The connection exchange with the connection server (U_DM_Connection.cpp).
    // IdUDPServer1 hears the record answer on [ServicePort]Client; CUDP sends the request and hears the bare answer.
    QUdpSocket* IdUDPServer1 = nullptr;
    QUdpSocket* CUDP = nullptr;
    bool IsDatabaseConnected() const;
    // Asks for the connection string, connects and prepares the database; on failure tells the user why, over the
    // owner window.
    bool ConnectDatabase(QWidget* owner);
    // The answer of the connection server, empty when none came.
    QString RequestConnectionString();
    void ShowServerSettings(QWidget* owner);
    static constexpr int BareAnswerWaitMs = 2000;
    // How long an attempt waits for the record answer once the bare answer did not come.
    static constexpr int RecordAnswerWaitMs = 3000;

public Q_SLOTS:
    void IdUDPServer1UDPRead();

Q_SIGNALS:
    void recordAnswerReceived();

private:
    // Logs once when the SQLite file lies on a network share, where its locks do not hold.
    void WarnOfNetworkFile();
    QString FConnectString;
    bool m_recordArrived = false;
    // The SQLite file last found on a network share, so a reconnect does not log it again.
    QString m_networkFileLogged;

    void AddCustomFields(int from, int to, bool fillFirstTwentyWhenNew);
};

// The data module of the run; set by the start-up.
extern TDM_Main* DM_Main;

} // namespace client
