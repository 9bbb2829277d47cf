#include "shared/U_OnlineUpdate.h"

#include "platform/data/MemData.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/GridScreen.h"

#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

// The list of files an update offers, when it offers many.
class TestUpdateListPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListIsPainted() {
        vm::Dialogs::setScripted(true);
        QTemporaryDir dir;
        const QString appPath = dir.path() + QStringLiteral("/");
        vm::test::FakeHttpServer http;
        QString list;
        {
            QXmlStreamWriter xml(&list);
            xml.writeStartElement(QStringLiteral("UpdateList"));
            for (int i = 1; i <= 1500; ++i) {
                xml.writeStartElement(QStringLiteral("FileInfo"));
                xml.writeTextElement(QStringLiteral("FileName"), QStringLiteral("file%1.dll").arg(i));
                xml.writeTextElement(QStringLiteral("Description"), QStringLiteral("说明%1").arg(i));
                xml.writeTextElement(QStringLiteral("UpdateDate"), QStringLiteral("2024-05-10"));
                xml.writeTextElement(QStringLiteral("DownAddress"), QStringLiteral("http://h/%1").arg(i));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        QByteArray body;
        {
            QXmlStreamWriter xml(&body);
            const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
            xml.writeStartDocument();
            xml.writeNamespace(soap, QStringLiteral("soap"));
            xml.writeStartElement(soap, QStringLiteral("Envelope"));
            xml.writeStartElement(soap, QStringLiteral("Body"));
            xml.writeDefaultNamespace(TFm_OnlineUpdate::ServiceNamespace);
            xml.writeStartElement(TFm_OnlineUpdate::ServiceNamespace, QStringLiteral("GetUpdateListResponse"));
            xml.writeTextElement(TFm_OnlineUpdate::ServiceNamespace, QStringLiteral("GetUpdateListResult"),
                                 QStringLiteral("0"));
            xml.writeTextElement(TFm_OnlineUpdate::ServiceNamespace, QStringLiteral("UpdateList"), list);
            xml.writeEndDocument();
        }
        http.answer("/webserver/onlineupdate.asmx", body);
        TFm_OnlineUpdate::Options options;
        options.appPath = appPath;
        options.serviceUrl = http.url(QStringLiteral("/webserver/onlineupdate.asmx")).toString();
        options.programPath = appPath + QStringLiteral("VmAddressClient");
        QWidget parent;
        TFm_OnlineUpdate w(&parent, options);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.btn_next->click();
        QCOMPARE(w.NB_step->currentWidget()->objectName(), QStringLiteral("Step2"));
        QCOMPARE(w.dxDBGrid1->dataRowCount(), 1500);
        vm::test::checkGridPainted(*w.dxDBGrid1, {}, QStringLiteral("update-list-1500"));
    }
};

QTEST_MAIN(TestUpdateListPaints)
#include "TestUpdateListPaints.moc"
