// The about box (texts, links, OK button) and the program entry's choice between the command-line
// conversion and the window.
#include <QAccessible>
#include <QDesktopServices>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/appconfig.h"
#include "app/unit_about.h"
#include "tests/app/guitestutil.h"

// Catches the addresses the about box opens instead of starting a browser.
class TUrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Every address the about box asked to open, in order; the whole list is compared, so both the
  // order and the count of opens matter.
  QList<QUrl> Opened;

 public slots:
  // Found by its name through setUrlHandler, so it has to stay a slot taking a const QUrl
  // reference.
  void Open(const QUrl& Url) { Opened << Url; }
};

class TestAbout : public QObject {
  Q_OBJECT

 private slots:
  void texts() {
    QWidget Owner;
    TfrmAbout About(&Owner);
    QCOMPARE(About.windowTitle(), QStringLiteral("About"));
    QCOMPARE(About.size(), QSize(320, 240));
    QCOMPARE(About.minimumSize(), About.maximumSize());  // not resizable
    QCOMPARE(About.parentWidget(), &Owner);
    // Pairs each label with its expected text so that one loop checks them all.
    const struct {
      QLabel* Label;
      QString Text;
    } Labels[] = {
        {About.lblVentorel, QStringLiteral("Ventorel")},
        {About.Label2, QStringLiteral("v  0.0.2")},
        {About.Label1, QStringLiteral("Read *.r file, draws charts  and save data to open document/excel xml "
                                      "spreadsheet format. Saves flight path to kml for google maps.")},
        {About.LabelApache, QStringLiteral("*.r file gets from AEO APACHE OSD (%1)").arg(QLatin1String(kOsdMakerUrl))},
        {About.LabelHome, QStringLiteral("URL: %1").arg(QLatin1String(kVentorelHomeUrl))},
        {About.Label3, QString::fromUtf8(kVentorelCredit)},
    };
    for (const auto& L : Labels) QCOMPARE(L.Label->text(), L.Text);
    QCOMPARE(About.lblVentorel->font().pixelSize(), 21);
    QVERIFY(About.Label1->wordWrap());
    QCOMPARE(About.BitBtn1->text(), QString::fromUtf8("&\xD0\x9E\xD0\x9A"));  // Cyrillic O and K
    QVERIFY(About.BitBtn1->isDefault());
    QVERIFY(!About.BitBtn1->icon().isNull());
    // The accessible name drops the ampersand that marks the button's shortcut key.
    QCOMPARE(QAccessible::queryAccessibleInterface(About.BitBtn1)->text(QAccessible::Name),
             QString::fromUtf8("\xD0\x9E\xD0\x9A"));
    // Both link labels show a pointing hand over them.
    for (QLabel* Link : {static_cast<QLabel*>(About.LabelApache), static_cast<QLabel*>(About.LabelHome)})
      QCOMPARE(Link->cursor().shape(), Qt::PointingHandCursor);
  }

  void linksOpenTheirAddresses() {
    TUrlCatcher Catcher;
    // Registered before the box exists, so every https address it opens lands in Catcher instead
    // of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &Catcher, "Open");
    TfrmAbout About(nullptr);
    About.show();
    // The clicks below need the window shown on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&About));
    QTest::mouseClick(About.LabelHome, Qt::LeftButton);
    QTest::mouseClick(About.LabelApache, Qt::LeftButton);
    // With the focus, Space opens the home address again: the third entry of the expected list.
    About.LabelHome->setFocus();
    QTest::keyClick(About.LabelHome, Qt::Key_Space);
    // Unset before the comparison: a failing QCOMPARE returns at once, and the handler would be
    // left pointing at Catcher after it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(Catcher.Opened, (QList<QUrl>{QUrl(QLatin1String(kVentorelHomeUrl)), QUrl(QLatin1String(kOsdMakerUrl)),
                                          QUrl(QLatin1String(kVentorelHomeUrl))}));
  }

  void okAndEnterCloseWithOk_data() {
    QTest::addColumn<bool>("ByKey");
    QTest::newRow("button") << false;
    QTest::newRow("Enter") << true;
  }
  void okAndEnterCloseWithOk() {
    QFETCH(bool, ByKey);
    TfrmAbout About(nullptr);
    // exec blocks in its own event loop, so the click or key is queued with a zero timer and runs
    // inside that loop.
    QTimer::singleShot(0, &About, [&About, ByKey] {
      if (ByKey)
        QTest::keyClick(&About, Qt::Key_Return);
      else
        About.BitBtn1->click();
    });
    // The button and Return both end the dialog as accepted.
    QCOMPARE(About.exec(), int(QDialog::Accepted));
  }

  // Two arguments convert without starting the widget toolkit: a platform that does not exist
  // goes unnoticed. Any other count starts it (and here fails on that platform) without
  // converting anything.
  void entryChoosesTheMode_data() {
    QTest::addColumn<int>("Arguments");
    QTest::addColumn<bool>("Converts");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("two") << 2 << true;
    QTest::newRow("three") << 3 << false;
  }
  void entryChoosesTheMode() {
    QFETCH(int, Arguments);
    QFETCH(bool, Converts);
    QTemporaryDir Dir;
    const QString Log = WriteFlight(QDir(Dir.path()), QStringLiteral("f.r"), 20);
    const QString Out = QDir(Dir.path()).filePath(QStringLiteral("out.xml"));
    // The third path is never created; mid(0, Arguments) passes the first Arguments of these
    // three, so only the row with two passes exactly the log and the output.
    const QStringList All{Log, Out, QDir(Dir.path()).filePath(QStringLiteral("third"))};
    QProcess Program;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // No such platform plugin exists, so any start of the widget toolkit fails, while the
    // conversion path does not notice it.
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(VENTOREL_PROGRAM), All.mid(0, Arguments));
    // False when the program did not end within 60 seconds or never started.
    QVERIFY(Program.waitForFinished(60000));
    if (Converts) {
      QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(Program.exitCode(), 0);
      // The conversion writes an XML file and prints nothing on either stream.
      QVERIFY(ReadBytes(Out).startsWith("<?xml"));
      QCOMPARE(Program.readAllStandardError(), QByteArray());
      QCOMPARE(Program.readAllStandardOutput(), QByteArray());
    } else {
      // Either a crash or a non-zero exit code counts as the toolkit failing.
      QVERIFY(Program.exitStatus() != QProcess::NormalExit || Program.exitCode() != 0);
      // The error output names the platform, which shows the toolkit was started.
      QVERIFY(Program.readAllStandardError().contains("no-such-platform"));
      QVERIFY(!QFile::exists(Out));
    }
  }
};

QTEST_MAIN(TestAbout)
#include "test_gui_about.moc"
