// The main window driven as a user would: loading, the charts, the value hint and cursor line,
// the series toggles, both saves with their name and filter rules and the folders their dialogs
// start in, errors in the message log, zoom and pan, dropping a log on the window, the menus'
// keyboard mnemonics and the title.
#include <qcustomplot.h>

#include <QAccessible>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "app/chartcursor.h"
#include "app/chartseries.h"
#include "app/flightsummaryview.h"
#include "app/unit_about.h"
#include "app/unit_main.h"
#include "export/flightconversion.h"
#include "flightlog/flydisplay.h"
#include "tabulon/tabulon.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"

namespace {

// Splitting an empty QString yields one empty string, so an empty log is returned as an empty list
// instead; tests can then check isEmpty() and size() directly.
QStringList LogLines(const TfrmMain& Window) {
  const QString Text = Window.MemoLog->toPlainText();
  return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char('\n'));
}

// The six shown values of one record in chart order.
std::vector<double> ShownValues(const TFlyOSDRecord& Record) {
  // ShownTemperature's result goes through static_cast<double> so all six fit one vector. Callers
  // index the result by series position s, comparing it with Series()[s], so this order must match
  // the window's series order.
  return {ShownAltitude(Record), ShownSpeed(Record),    ShownBatVol(Record),
          ShownBatCur(Record),   ShownBatVideo(Record), static_cast<double>(ShownTemperature(Record))};
}

}  // namespace

// Each private slot is one test. Qt Test calls init() before and cleanup() after every slot and
// every data row, so each test gets a new window, a new temporary folder and a new scripted dialog
// runner.
class TestMainWindow : public QObject {
  Q_OBJECT

 private:
  TSettingsLocation FSettings;  // the window remembers its choices and place: not in the user's settings
  // Recreated in init() and removed in cleanup() after the window is gone, so files written by one
  // test never reach the next.
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TfrmMain> FWindow;
  // Not owned: the runner is handed to the window in init(). The pointer is only usable while
  // FWindow lives, which is between init() and cleanup().
  TScriptedDialogs* FDialogs = nullptr;

  // Builds a new QDir on each call. It is only valid while FDir exists, that is, inside a test.
  QDir Dir() const { return QDir(FDir->path()); }

  // A folder under the test's folder, made when missing.
  QString Folder(const QString& Name) const {
    // The result of mkpath is not checked. The path is returned either way, and a missing folder
    // would only show up later when a log is written into it.
    Dir().mkpath(Name);
    return Dir().filePath(Name);
  }

  // Loads Path through "Load *.r" with the dialog answered.
  void Load(const QString& Path) {
    // The answer has to be queued before the click, because the dialog shown by the click takes
    // it. The tests read the series right after Load returns, so they rely on the click returning
    // only once the load has ended.
    FDialogs->Answer(Path);
    FWindow->btnLoad->click();
  }

  // Record i sits at key i/2, so record 151 maps to key 75.5. The pixel comes from the x axis's
  // current range, which means a zoom or a resize moves it. It is rounded to whole pixels for the
  // mouse event.
  int PixelOfRecord(size_t Index) const {
    return qRound(FWindow->FlyChart->xAxis->coordToPixel(static_cast<double>(Index) / 2));
  }

  // Sends the move straight to the chart with no button held, giving both chart-local and global
  // positions. This drives the hint and the cursor line without moving the real pointer.
  void MoveMouse(int X, int Y) {
    QMouseEvent Move(QEvent::MouseMove, QPointF(X, Y), FWindow->FlyChart->mapToGlobal(QPointF(X, Y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(FWindow->FlyChart, &Move);
  }

  // A y inside the axis rect, so moves at this height land on the plot area rather than on an axis
  // or margin.
  int MiddleY() const { return FWindow->FlyChart->axisRect()->center().y(); }

 private slots:
  // The scripted runner is installed before show(). Waiting for exposure gives the chart its real
  // geometry, which PixelOfRecord and MiddleY depend on.
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FWindow = std::make_unique<TfrmMain>();
    auto Dialogs = std::make_unique<TScriptedDialogs>();
    FDialogs = Dialogs.get();
    FWindow->SetFileDialogRunner(std::move(Dialogs));
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
  }

  void cleanup() {
    // hintListsActiveSeriesInChartOrder changes the default locale. Restoring C here keeps number
    // formatting in later tests independent of that test's data row.
    QLocale::setDefault(QLocale::c());
    // The window is destroyed before its temporary folder is removed.
    FWindow.reset();
    FDir.reset();
  }

  // Captions, hints, shortcuts and the enabled state of every command before anything is loaded.
  void commandsBeforeLoading() {
    TfrmMain& W = *FWindow;
    QCOMPARE(W.windowTitle(), QStringLiteral("Ventorel"));
    // One row per push button: its caption, its tool tip and whether it starts enabled. Only "Load
    // *.r" is usable before a log is loaded.
    struct TButton {
      QPushButton* Button;
      const char* Caption;
      const char* Hint;
      bool Enabled;
    } Buttons[] = {{W.btnLoad, "Load *.r", "Load *.r", true},
                   {W.btnSave, "Save ods/xml", "Save to ODS / excel XML format", false},
                   {W.btnSaveKml, "Save kml", "Saveflight path to kml", false}};
    // The same caption has to appear as the button text and as its accessible name.
    for (const TButton& B : Buttons) {
      QCOMPARE(B.Button->text(), QLatin1String(B.Caption));
      QCOMPARE(B.Button->toolTip(), QLatin1String(B.Hint));
      QCOMPARE(B.Button->isEnabled(), B.Enabled);
      // A screen reader says the caption.
      QCOMPARE(QAccessible::queryAccessibleInterface(B.Button)->text(QAccessible::Name),
               QLatin1String(B.Caption));
    }
    // One row per File or Help menu command: its plain caption, its shortcut (an empty
    // QKeySequence means none) and its starting enabled state.
    struct TItem {
      QAction* Action;
      const char* Caption;
      QKeySequence Shortcut;
      bool Enabled;
    } Items[] = {{W.mnuLoadR, "Load *.r", QKeySequence(Qt::CTRL | Qt::Key_O), true},
                 {W.mnuSaveXMLSS, "Save as ODS/XMLSS", QKeySequence(Qt::CTRL | Qt::Key_S), false},
                 {W.mnuSaveKML, "Save as kml", QKeySequence(), false},
                 {W.mnuClose, "Close", QKeySequence(Qt::ALT | Qt::Key_X), true},
                 {W.mnuAbout, "About", QKeySequence(), true}};
    for (const TItem& I : Items) {
      // Captions are compared through Caption(), the plain form that menusHaveMnemonics expects a
      // screen reader to say. This check therefore holds whatever mnemonic letter the menu text
      // carries.
      QCOMPARE(Caption(I.Action->text()), QLatin1String(I.Caption));
      QCOMPARE(I.Action->shortcut(), I.Shortcut);
      QCOMPARE(I.Action->isEnabled(), I.Enabled);
    }
    // The separator sits between the save commands and Close, as the exact action list below
    // shows.
    QVERIFY(W.MenuItem2->isSeparator());
    QCOMPARE(Caption(W.mnuFile->title()), QStringLiteral("File"));
    QCOMPARE(Caption(W.mnuHelp->title()), QStringLiteral("?"));
    // The File menu holds exactly these actions in this order, so any added or reordered command
    // fails here.
    QCOMPARE(W.mnuFile->actions(),
             (QList<QAction*>{W.mnuLoadR, W.mnuSaveXMLSS, W.mnuSaveKML, W.MenuItem2, W.mnuClose}));

    // The save commands do nothing before a log is loaded: no dialog is even shown.
    W.btnSaveClick();
    // The slots are called directly because a disabled widget ignores clicks. The handlers
    // themselves must therefore refuse to act when no flight is loaded.
    W.mnuSaveXMLSSClick();
    W.btnSaveKmlClick();
    W.mnuSaveKMLClick();
    QVERIFY(FDialogs->Shown.empty());
    QVERIFY(LogLines(W).isEmpty());
  }

  void chartAndPanelsBeforeLoading() {
    TfrmMain& W = *FWindow;
    const struct {
      const char* Title;
      QColor Color;
    } Expected[] = {{"MSL Altitude", QColor(255, 0, 0)},   {"Speed", QColor(0, 128, 0)},
                    {"SysBatVoltage", QColor(255, 0, 255)}, {"SysBatCur", QColor(0, 0, 255)},
                    {"SysBatVideo", QColor(128, 128, 0)},   {"Temperature", QColor(0, 255, 255)}};
    // One graph per series. Graph i must be series i for the hint, the toggles and the tests'
    // value tables to agree.
    QCOMPARE(W.FlyChart->graphCount(), 6);
    for (int i = 0; i < 6; ++i) {
      const TLineSeries* Line = W.Series()[static_cast<size_t>(i)];
      QCOMPARE(Line->Graph(), W.FlyChart->graph(i));  // chart order
      QCOMPARE(Line->Title(), QLatin1String(Expected[i].Title));
      QCOMPARE(Line->Color(), Expected[i].Color);
      // Every series starts active, empty, three pixels wide and without antialiasing, with a
      // check box of the same title that is ticked.
      QCOMPARE(Line->LineWidth(), 3);
      QVERIFY(Line->Active());
      QCOMPARE(Line->Count(), size_t{0});
      QVERIFY(!Line->Graph()->antialiased());
      QCOMPARE(W.CBGShowChartItems[static_cast<size_t>(i)]->text(), QLatin1String(Expected[i].Title));
      QVERIFY(W.CBGShowChartItems[static_cast<size_t>(i)]->isChecked());
    }
    QCOMPARE(W.Series()[0], W.SerMSL_Altitude);
    QCOMPARE(W.Series()[5], W.SerTemperature);
    QCOMPARE(W.CBGShowChart->title(), QStringLiteral("Show Chart:"));
    // The cursor line: purple, at 0, on its own buffered layer above the series.
    QCOMPARE(W.SerLine->Position(), 0.0);
    QCOMPARE(W.SerLine->Item()->pen().color(), QColor(128, 0, 128));
    QCOMPARE(W.SerLine->Layer()->mode(), QCPLayer::lmBuffered);
    QVERIFY(W.SerLine->Layer()->index() > W.SerMSL_Altitude->Graph()->layer()->index());
    // The right panel has a fixed width of 152 and the central area has a fixed starting size of
    // 928 by 557. Layout changes show up as failures here.
    QCOMPARE(W.PanelRight->width(), 152);
    QCOMPARE(W.LabelMSG->text(), QStringLiteral("Msg:"));
    QCOMPARE(W.LabelMSG->buddy(), W.MemoLog);
    QVERIFY(W.MemoLog->isReadOnly());
    QCOMPARE(W.LabelHint->font().pixelSize(), 11);
    QCOMPARE(W.centralWidget()->size(), QSize(928, 557));
    // The chart, the message log and the hint label carry no visible caption, so each must still
    // give a screen reader a non-empty name.
    for (QWidget* Unnamed : {static_cast<QWidget*>(W.FlyChart), static_cast<QWidget*>(W.MemoLog),
                             static_cast<QWidget*>(W.LabelHint)})
      QVERIFY(!QAccessible::queryAccessibleInterface(Unnamed)->text(QAccessible::Name).isEmpty());
  }

  void dialogsAndWorkbookSettings() {
    TfrmMain& W = *FWindow;
    // Filter holds description|pattern pairs. NameFilters keeps the descriptions, so "*.r|*.r|all
    // (*.*)|*.*" gives {"*.r", "all (*.*)"}.
    QCOMPARE(W.ODR.Filter, QStringLiteral("*.r|*.r|all (*.*)|*.*"));
    QCOMPARE(W.ODR.NameFilters(), (QStringList{"*.r", "all (*.*)"}));
    QCOMPARE(W.SDXML.NameFilters(), (QStringList{"Open Document (*.ods)", "Excel xml (*.xml)"}));
    QCOMPARE(W.SDKML.NameFilters(), (QStringList{"Keyhole Markup Language (*.kml)"}));
    // The default extension is stored with its leading dot.
    QCOMPARE(W.SDKML.DefaultExt, QStringLiteral(".kml"));
    // Both save dialogs are save-kind, ask before overwriting, can be resized and open in detail
    // view.
    for (const TFileDialog* Save : {&W.SDXML, &W.SDKML}) {
      QVERIFY(Save->Kind == TFileDialog::TKind::Save);
      QVERIFY(Save->OverwritePrompt && Save->EnableSizing && Save->ViewDetail);
    }
    // The workbook's defaults are checked before any report exists: a black default font of height
    // -13, no rotation, the "General" number format, fixed document properties, and pixel sizes of
    // 0.265 on both axes.
    const TTABULON& Book = *W.TABUL;
    const TKStyle* Default = Book.Styles()->DefaultStyle();
    QCOMPARE(Default->Font()->Color(), clBlack);
    QCOMPARE(Default->Font()->Height(), -13);
    QCOMPARE(Default->Alignment()->Rotate(), 0);
    QCOMPARE(Default->NumberFormat(), std::string("General"));
    const TTABULDocumentProperties* Properties = Book.DocumentProperties();
    QCOMPARE(Properties->Author(), std::string("none"));
    QCOMPARE(Properties->LastAuthor(), std::string("none"));
    QCOMPARE(Properties->Company(), std::string("none"));
    QCOMPARE(Properties->Version(), std::string("11.9999"));
    QCOMPARE(Properties->Created(), 40941.6875549421);
    QCOMPARE(Book.HorPixelSize(), 0.265);
    QCOMPARE(Book.VertPixelSize(), 0.265);
  }

  // The rows cover an empty log, the single-record and two-record edges of the save rule, and a
  // log spanning several record blocks.
  void loadFillsSixSeries_data() {
    QTest::addColumn<int>("Records");
    QTest::newRow("empty log") << 0;
    QTest::newRow("one record") << 1;
    QTest::newRow("two records") << 2;
    QTest::newRow("several blocks") << 75;
  }
  void loadFillsSixSeries() {
    QFETCH(int, Records);
    TFlightGenOptions Options;
    Options.Records = Records;
    // The expected records and the file come from the same options, so every series value can be
    // checked against the record it was decoded from.
    const std::vector<TFlyOSDRecord> Expected = GenerateFlightRecords(Options);
    const QString Path = Dir().filePath(QStringLiteral("flight.r"));
    WriteBytes(Path, EncodeFlightLog(Options, Expected));
    Load(Path);

    // Only the load dialog, named "ODR", was shown for this test.
    QCOMPARE(FDialogs->Shown.size(), size_t{1});
    QCOMPARE(FDialogs->Shown[0].Name, QStringLiteral("ODR"));
    for (size_t s = 0; s < 6; ++s) {
      const TLineSeries& Line = *FWindow->Series()[s];
      QCOMPARE(Line.Count(), static_cast<size_t>(Records));
      for (size_t i = 0; i < Line.Count(); ++i) {
        // Keys advance half a unit per record: record 0 is at key 0.0, record 1 at 0.5, and so on.
        QCOMPARE(Line.XValue(i), static_cast<double>(i) / 2);
        QCOMPARE(Line.YValue(i), ShownValues(Expected[i])[s]);
      }
    }
    // Loading draws the flight and builds no report; saves need more than one record.
    QCOMPARE(FWindow->Report().Builds(), 0);
    // Saving needs at least two records. The rows with 0 and 1 records expect every save command
    // disabled, while the rows with 2 and 75 records expect them enabled.
    const bool Saves = Records > 1;
    for (QPushButton* Button : {FWindow->btnSave, FWindow->btnSaveKml})
      QCOMPARE(Button->isEnabled(), Saves);
    for (QAction* Item : {FWindow->mnuSaveXMLSS, FWindow->mnuSaveKML}) QCOMPARE(Item->isEnabled(), Saves);
    QVERIFY(LogLines(*FWindow).isEmpty());
  }

  // Decimation: the graph draws a few points per pixel column while the series keeps them all.
  void longLogIsDecimatedForDrawing() {
    // 50000 records is far more than the chart has pixel columns.
    Load(WriteFlight(Dir(), QStringLiteral("long.r"), 50000));
    // The replot is needed because the graph's drawn points are recomputed for the current width
    // only when the chart is drawn.
    FWindow->FlyChart->replot();
    const int Columns = FWindow->FlyChart->axisRect()->width();
    for (const TLineSeries* Line : FWindow->Series()) {
      QCOMPARE(Line->Count(), size_t{50000});
      // Each series keeps all 50000 samples, but its graph holds between one point per column and
      // 2 * Columns + 1 points.
      QVERIFY(Line->Graph()->dataCount() <= 2 * Columns + 1);
      QVERIFY(Line->Graph()->dataCount() >= Columns);
    }
    // Zoomed in far enough, every sample of the range is drawn as it is.
    FWindow->FlyChart->xAxis->setRange(100, 150);
    FWindow->FlyChart->replot();
    QCOMPARE(FWindow->SerSpeed->Graph()->dataCount(), 103);  // records 200..300 and a neighbour each side
  }

  void cancelledOpenChangesNothing() {
    Load(WriteFlight(Dir(), QStringLiteral("a.r"), 40));
    // With no answer queued, the scripted dialog is cancelled. The load must then leave the
    // flight, the save states and the message log exactly as they were.
    FWindow->btnLoad->click();  // no answer queued: the dialog is cancelled
    // Two dialogs have been shown in total, the answered load and the cancelled one.
    QCOMPARE(FDialogs->Shown.size(), size_t{2});
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{40});
    QVERIFY(FWindow->btnSave->isEnabled());
    QVERIFY(FWindow->mnuSaveKML->isEnabled());
    QVERIFY(LogLines(*FWindow).isEmpty());
  }

  void missingFileLogsOneLineAndKeepsCharts() {
    Load(WriteFlight(Dir(), QStringLiteral("a.r"), 40));
    // The value of record 7 is kept so the test can show that the failed load did not touch the
    // drawn data.
    const double Before = FWindow->SerSpeed->YValue(7);
    Load(Dir().filePath(QStringLiteral("missing.r")));
    const QStringList Lines = LogLines(*FWindow);
    QCOMPARE(Lines.size(), 1);
    QVERIFY2(Lines[0].startsWith(QStringLiteral("ReadFile error: ")), qPrintable(Lines[0]));
    QVERIFY(Lines[0].contains(QStringLiteral("missing.r")));
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{40});
    QCOMPARE(FWindow->SerSpeed->YValue(7), Before);
    // The old flight stays drawn, but the save commands go off after the failed load.
    QVERIFY(!FWindow->btnSave->isEnabled());
    QVERIFY(!FWindow->mnuSaveKML->isEnabled());
  }

  void truncatedLogLogsReaderLineAndReturnCode() {
    TFlightGenOptions Options;
    Options.Records = 30;  // block 1 full (17), block 2 holds 13
    std::string Bytes = GenerateFlightLog(Options);
    // Cut inside the fifth record of the second record block.
    Bytes.resize(512 + 512 + 2 + 4 * 30 + 11);
    const QString Path = Dir().filePath(QStringLiteral("cut.r"));
    WriteBytes(Path, Bytes);
    Load(Path);
    QCOMPARE(LogLines(*FWindow),
             (QStringList{QStringLiteral("Error: Wrong length!"), QStringLiteral("Warning: return code=1")}));
    // 21 records are kept: the 17 of the full first block and the four whole records left in front
    // of the cut in the second block.
    QCOMPARE(FWindow->SerMSL_Altitude->Count(), size_t{17 + 4});
    QVERIFY(FWindow->btnSave->isEnabled());  // what was decoded can be saved
  }

  void hintListsActiveSeriesInChartOrder_data() {
    // Each row pairs a locale with the decimal separator the hint must then use.
    QTest::addColumn<QLocale>("Locale");
    QTest::addColumn<QChar>("Separator");
    QTest::newRow("C") << QLocale::c() << QChar('.');
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QChar(',');
  }
  void hintListsActiveSeriesInChartOrder() {
    QFETCH(QLocale, Locale);
    QFETCH(QChar, Separator);
    // Only the default locale changes here. cleanup() puts C back.
    QLocale::setDefault(Locale);
    TFlightGenOptions Options;
    Options.Records = 400;
    const std::vector<TFlyOSDRecord> Records = GenerateFlightRecords(Options);
    const QString Path = Dir().filePath(QStringLiteral("hint.r"));
    WriteBytes(Path, EncodeFlightLog(Options, Records));
    Load(Path);

    // Record 151 is at key 75.5. The cursor line must land on exactly that key.
    const size_t Index = 151;
    const int X = PixelOfRecord(Index);
    MoveMouse(X, MiddleY());

    const char* const Titles[] = {"MSL Altitude", "Speed", "SysBatVoltage", "SysBatCur", "SysBatVideo",
                                  "Temperature"};
    const std::vector<double> Values = ShownValues(Records[Index]);
    QString Expected;
    for (size_t s = 0; s < 6; ++s) {
      // The expected value is the shortest form with up to 15 significant digits, with its point
      // swapped for the locale's separator. Each active series adds " Title=Value\r\n" in chart
      // order.
      QString Value = QString::number(Values[s], 'g', 15);
      Value.replace(QLatin1Char('.'), Separator);
      Expected += QStringLiteral(" %1=%2\r\n").arg(QLatin1String(Titles[s]), Value);
    }
    QCOMPARE(FWindow->LabelHint->text(), Expected);
    // The same text must appear in the label, in the chart's tool tip, in the label's accessible
    // description and in the tool tip actually shown.
    QCOMPARE(FWindow->FlyChart->toolTip(), Expected);
    QCOMPARE(FWindow->LabelHint->accessibleDescription(), Expected);
    QCOMPARE(FWindow->SerLine->Position(), static_cast<double>(Index) / 2);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), Expected);
  }

  // The nearest record by horizontal distance: between two records the closer one wins.
  void hintPicksTheNearestRecord() {
    Load(WriteFlight(Dir(), QStringLiteral("n.r"), 60));
    QCPAxis* Axis = FWindow->FlyChart->xAxis;
    // The visible span is keys 10 to 12, which is five records at keys 10.0, 10.5, 11.0, 11.5 and
    // 12.0. This is zoomed in far enough that a fraction of a key is many pixels.
    Axis->setRange(10, 12);  // records 20..24, about 300 pixels apart
    FWindow->FlyChart->replot();
    const struct {
      double Key;
      double CursorX;
    } Cases[] = {{10.2, 10.0}, {10.3, 10.5}, {11.74, 11.5}, {11.76, 12.0}};
    for (const auto& Case : Cases) {
      MoveMouse(qRound(Axis->coordToPixel(Case.Key)), MiddleY());
      QCOMPARE(FWindow->SerLine->Position(), Case.CursorX);
    }
  }

  void verticalMoveDoesNotUpdateHint() {
    Load(WriteFlight(Dir(), QStringLiteral("v.r"), 300));
    const int X = PixelOfRecord(100);
    MoveMouse(X, MiddleY());
    const QString First = FWindow->LabelHint->text();
    // All six series are active, so the hint has six lines, each ending in "\r\n".
    QCOMPARE(First.count(QStringLiteral("\r\n")), 6);
    // A hidden series would leave the next hint one line shorter, if one were made.
    FWindow->CBGShowChartItems[1]->setChecked(false);
    // Same x, different y: the hint must stay the six-line text from before, even though only five
    // series are now active.
    MoveMouse(X, MiddleY() + 40);
    QCOMPARE(FWindow->LabelHint->text(), First);
    // Moving one pixel sideways rebuilds the hint from the active series only, leaving five lines
    // and no Speed entry.
    MoveMouse(X + 1, MiddleY() + 40);
    QCOMPARE(FWindow->LabelHint->text().count(QStringLiteral("\r\n")), 5);
    QVERIFY(!FWindow->LabelHint->text().contains(QStringLiteral(" Speed=")));
  }

  void uncheckingAllEmptiesHintAndKeepsLine() {
    Load(WriteFlight(Dir(), QStringLiteral("u.r"), 300));
    MoveMouse(PixelOfRecord(80), MiddleY());
    // Record 80 sits at key 40.0.
    QCOMPARE(FWindow->SerLine->Position(), 40.0);
    for (QCheckBox* Item : FWindow->CBGShowChartItems) Item->setChecked(false);
    for (const TLineSeries* Line : FWindow->Series()) QVERIFY(!Line->Active());
    // With every series unticked, a move to a new record clears the hint text and its accessible
    // description but leaves the cursor line at key 40.0.
    MoveMouse(PixelOfRecord(200), MiddleY());
    QCOMPARE(FWindow->LabelHint->text(), QString());
    QCOMPARE(FWindow->LabelHint->accessibleDescription(), QString());
    QCOMPARE(FWindow->SerLine->Position(), 40.0);
  }

  void noHintWithoutALoadedLog() {
    // A log with a single record is loaded. Moving over the chart must still give no hint and
    // leave the cursor line at 0.
    Load(WriteFlight(Dir(), QStringLiteral("one.r"), 1));
    MoveMouse(100, MiddleY());
    MoveMouse(200, MiddleY());
    QCOMPARE(FWindow->LabelHint->text(), QString());
    QCOMPARE(FWindow->SerLine->Position(), 0.0);
  }

  // Only the item's own series changes, and the value axis fits what is shown.
  void togglingSeriesFitsValueAxis() {
    TFlightGenOptions Options;
    Options.Records = 600;
    const std::vector<TFlyOSDRecord> Records = GenerateFlightRecords(Options);
    const QString Path = Dir().filePath(QStringLiteral("t.r"));
    WriteBytes(Path, EncodeFlightLog(Options, Records));
    Load(Path);
    // These are the smallest shown altitude and the largest value of the five other series over
    // all records. They bound the value axis below.
    double LowestAltitude = 1e300, HighestOther = -1e300;
    for (const TFlyOSDRecord& Record : Records) {
      const std::vector<double> Values = ShownValues(Record);
      LowestAltitude = std::min(LowestAltitude, Values[0]);
      for (size_t s = 1; s < 6; ++s) HighestOther = std::max(HighestOther, Values[s]);
    }
    // While altitude is shown, the value axis reaches at least up to the lowest altitude.
    QVERIFY(FWindow->FlyChart->yAxis->range().upper >= LowestAltitude);
    FWindow->CBGShowChartItems[0]->setChecked(false);
    QVERIFY(!FWindow->SerMSL_Altitude->Active());
    for (size_t s = 1; s < 6; ++s) QVERIFY(FWindow->Series()[s]->Active());
    const QCPRange Range = FWindow->FlyChart->yAxis->range();
    QVERIFY(Range.upper >= HighestOther);
    // Once altitude is hidden, the axis fits only the other five series: it covers their highest
    // value and ends below the lowest altitude.
    QVERIFY2(Range.upper < LowestAltitude, "the altitude's range still squeezes the small curves");
    // Indexes 6 and -1 name no check box. These calls must be ignored without harm, so the test
    // can go on to tick altitude back on.
    FWindow->CBGShowChartItemClick(FWindow->CBGShowChart, 6);  // no such item
    FWindow->CBGShowChartItemClick(FWindow->CBGShowChart, -1);
    FWindow->CBGShowChartItems[0]->setChecked(true);
    QVERIFY(FWindow->SerMSL_Altitude->Active());
  }

  void saveSpreadsheetNameAndFilterRules_data() {
    // Filter is the chosen filter's position, with 1 meaning ODS and 2 meaning XML, and Written is
    // the file name expected on disk.
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Filter");
    QTest::addColumn<QString>("Written");
    QTest::addColumn<bool>("Ods");
    // No extension takes the filter's extension. A typed .ods in any letter case writes ODS
    // whatever the filter. Any other extension is kept as typed and written as XML, and a
    // two-letter name is simply given the filter's extension.
    QTest::newRow("no extension, ODS filter") << "flight" << 1 << "flight.ods" << true;
    QTest::newRow("no extension, XML filter") << "flight" << 2 << "flight.xml" << false;
    QTest::newRow(".ods typed, XML filter") << "flight.ods" << 2 << "flight.ods" << true;
    QTest::newRow(".ODS in capitals") << "FLIGHT.ODS" << 2 << "FLIGHT.ODS" << true;
    QTest::newRow("other extension") << "flight.txt" << 1 << "flight.txt" << false;
    QTest::newRow("two letters, XML filter") << "ab" << 2 << "ab.xml" << false;
  }
  void saveSpreadsheetNameAndFilterRules() {
    QFETCH(QString, Typed);
    QFETCH(int, Filter);
    QFETCH(QString, Written);
    QFETCH(bool, Ods);
    Load(WriteFlight(Dir(), QStringLiteral("s.r"), 20));
    QDir Out(Dir().filePath(QStringLiteral("out")));
    // The output folder is empty, so the file-list check below shows exactly what the save wrote.
    QVERIFY(Out.mkpath(QStringLiteral(".")));
    FDialogs->Answer(Out.filePath(Typed), Filter);
    FWindow->btnSave->click();

    QCOMPARE(FDialogs->Shown.back().Name, QStringLiteral("SDXML"));
    // The report's dialog is shown with an empty name even after a log is loaded.
    QCOMPARE(FDialogs->Shown.back().FileName, QString());  // cleared before it is shown
    QCOMPARE(Out.entryList(QDir::Files), QStringList{Written});
    const QByteArray Bytes = ReadBytes(Out.filePath(Written));
    // An ODS file is a zip archive and starts with "PK", while the XML workbook starts with
    // "<?xml". Each row expects exactly one of the two.
    QCOMPARE(Bytes.startsWith("PK"), Ods);
    QCOMPARE(Bytes.startsWith("<?xml"), !Ods);
    QVERIFY(LogLines(*FWindow).isEmpty());
  }

  // The window's exports are the command line's: the same flight through the same conversion, so
  // the path, the track and the records come out byte for byte as ventorel-export writes them.
  void exportsAreTheCommandLinesBytes() {
    const QString Log = WriteFlight(Dir(), QStringLiteral("same.r"), 300);
    Load(Log);
    // The same log is read again outside the window. It is converted with the export code on a
    // separate workbook and report, and compared byte for byte with what each window command
    // wrote.
    const TFlight Flight = ReadFlight(QFile::encodeName(Log).toStdString());
    TTABULON Workbook(nullptr);
    TFlightReport Report(Workbook);
    struct TExport {
      QAction* Command;
      TFlightFormat Format;
      const char* Name;
    } Exports[] = {{FWindow->mnuSaveKML, TFlightFormat::Kml, "w.kml"},
                   {FWindow->mnuExportGPX, TFlightFormat::Gpx, "w.gpx"},
                   {FWindow->mnuExportCSV, TFlightFormat::Csv, "w.csv"}};
    for (const TExport& Export : Exports) {
      const QString Written = Dir().filePath(QLatin1String(Export.Name));
      FDialogs->Answer(Written);
      Export.Command->trigger();
      // The reference output goes to one "expected" file, which each loop overwrites before
      // comparing it with the window's file.
      const TFlightOutput Expected{Export.Format, QFile::encodeName(Dir().filePath(QStringLiteral("expected"))).toStdString()};
      QCOMPARE(WriteFlightOutputs(Flight, {&Expected, 1}, Report).front().Status, TOutputResult::TStatus::Written);
      QCOMPARE(ReadBytes(Written), ReadBytes(Dir().filePath(QStringLiteral("expected"))));
    }
    // None of the KML, GPX or CSV conversions built the report.
    QCOMPARE(Report.Builds(), 0);
    QVERIFY(LogLines(*FWindow).isEmpty());
  }

  // The report is built from the loaded flight by the first spreadsheet save and kept for the
  // next; other exports never build it, and a new load forgets it.
  void reportIsBuiltOnceWhenASaveNeedsIt() {
    Load(WriteFlight(Dir(), QStringLiteral("r.r"), 30));
    QCOMPARE(FWindow->Report().Builds(), 0);
    FDialogs->Answer(Dir().filePath(QStringLiteral("path.kml")));
    // A KML save must leave the report unbuilt.
    FWindow->mnuSaveKML->trigger();
    QCOMPARE(FWindow->Report().Builds(), 0);
    for (const char* Name : {"r1.xml", "r2.ods", "r3.xml"}) {
      // The names carry their own extensions, so the filter index 1 given with them does not
      // change the written names.
      FDialogs->Answer(Dir().filePath(QLatin1String(Name)), 1);
      FWindow->btnSave->click();
      QVERIFY(QFileInfo::exists(Dir().filePath(QLatin1String(Name))));
    }
    // Three spreadsheet saves of the same loaded flight built the report only once.
    QCOMPARE(FWindow->Report().Builds(), 1);
    // One row per record plus 20 further rows, so 30 records give 50 rows. Cell (1, 0) holds the
    // log's path in the file system's encoding.
    QCOMPARE(FWindow->TABUL->Sheets()->Sheet(0)->RowCount(), 30 + 20);
    QCOMPARE(FWindow->TABUL->Sheets()->Sheet(0)->Cell(1, 0)->Data(),
             QFile::encodeName(Dir().filePath(QStringLiteral("r.r"))).toStdString());
    Load(WriteFlight(Dir(), QStringLiteral("r2.r"), 7));
    FDialogs->Answer(Dir().filePath(QStringLiteral("r4.xml")), 2);
    FWindow->btnSave->click();
    // Loading a new log forgot the old report, so the next save builds it again, this time with 7
    // + 20 rows.
    QCOMPARE(FWindow->Report().Builds(), 2);
    QCOMPARE(FWindow->TABUL->Sheets()->Sheet(0)->RowCount(), 7 + 20);
    QVERIFY(LogLines(*FWindow).isEmpty());
  }

  void failedSpreadsheetSaveIsLogged() {
    Load(WriteFlight(Dir(), QStringLiteral("w.r"), 20));
    // The folder does not exist, so creating the file fails and the failure has to show up as one
    // message line.
    const QString Target = Dir().filePath(QStringLiteral("no/such/folder/report.xml"));
    FDialogs->Answer(Target, 2);
    FWindow->mnuSaveXMLSS->trigger();
    const QStringList Lines = LogLines(*FWindow);
    QCOMPARE(Lines.size(), 1);
    QVERIFY2(Lines[0].startsWith(QStringLiteral("Write error: Can not create file ")), qPrintable(Lines[0]));
    QVERIFY(Lines[0].contains(QStringLiteral("report.xml")));
  }

  void kmlSaveStartsFromLastNameAndLogsFailure() {
    Load(WriteFlight(Dir(), QStringLiteral("k.r"), 50));
    const QString First = Dir().filePath(QStringLiteral("path.kml"));
    FDialogs->Answer(First);
    FWindow->mnuSaveKML->trigger();
    QVERIFY(ReadBytes(First).contains("<kml"));
    QVERIFY(LogLines(*FWindow).isEmpty());

    FDialogs->Answer(Dir().filePath(QStringLiteral("gone/path.kml")));
    FWindow->btnSaveKml->click();
    QCOMPARE(FDialogs->Shown.back().Name, QStringLiteral("SDKML"));
    // The second KML dialog opens on the name saved the first time.
    QCOMPARE(FDialogs->Shown.back().FileName, First);
    const QStringList Lines = LogLines(*FWindow);
    QCOMPARE(Lines.size(), 1);
    QVERIFY2(Lines[0].startsWith(QStringLiteral("KML error: ")), qPrintable(Lines[0]));
    // The line must carry the exporter's reason after the prefix, not the prefix alone.
    QVERIFY2(Lines[0].size() > QStringLiteral("KML error: ").size(), "the exporter's reason is missing");
  }

  void wheelZoomsAndDragPansTheTimeAxisOnly() {
    Load(WriteFlight(Dir(), QStringLiteral("z.r"), 2001));  // keys 0..1000
    QCustomPlot* Chart = FWindow->FlyChart;
    const QCPRange Whole = Chart->xAxis->range();
    QCOMPARE(Whole.lower, 0.0);
    QCOMPARE(Whole.upper, 1000.0);
    const QCPRange Values = Chart->yAxis->range();
    const QPointF Centre = Chart->axisRect()->center();

    // The angle delta is 360, three wheel notches of 120 each, sent at the centre of the plot
    // area.
    QWheelEvent Wheel(Centre, Chart->mapToGlobal(Centre), QPoint(), QPoint(0, 120 * 3), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Chart, &Wheel);
    const QCPRange Zoomed = Chart->xAxis->range();
    // The time span shrinks below 80 percent of the whole while the value axis keeps its exact
    // range.
    QVERIFY(Zoomed.size() < Whole.size() * 0.8);
    QCOMPARE(Chart->yAxis->range(), Values);

    // Drag to the right: earlier records come into view; the view never leaves the flight.
    QTest::mousePress(Chart, Qt::LeftButton, Qt::NoModifier, Centre.toPoint());
    // A drag 100 pixels to the right, with a vertical part as well, shifts the time range toward
    // earlier keys. The value axis still does not move.
    QMouseEvent Drag(QEvent::MouseMove, Centre + QPointF(100, 30), Chart->mapToGlobal(Centre + QPointF(100, 30)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Chart, &Drag);
    QVERIFY(Chart->xAxis->range().lower < Zoomed.lower);
    QCOMPARE(Chart->yAxis->range(), Values);
    // A 5000-pixel drag would pass the start of the flight. The range stops with its lower end at
    // key 0 and keeps its zoomed width.
    QMouseEvent FarDrag(QEvent::MouseMove, Centre + QPointF(5000, 0), Chart->mapToGlobal(Centre + QPointF(5000, 0)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Chart, &FarDrag);
    QCOMPARE(Chart->xAxis->range().lower, 0.0);
    QCOMPARE(Chart->xAxis->range().size(), Zoomed.size());
    QTest::mouseRelease(Chart, Qt::LeftButton, Qt::NoModifier, (Centre + QPointF(5000, 0)).toPoint());

    // A double click restores the full 0..1000 range.
    QTest::mouseDClick(Chart, Qt::LeftButton, Qt::NoModifier, Centre.toPoint());
    QCOMPARE(Chart->xAxis->range(), Whole);
  }

  void droppedLogLoadsWithoutDialog() {
    // The extension is written in capitals. It must still be taken as a log.
    const QString Path = WriteFlight(Dir(), QStringLiteral("dropped.R"), 33);
    // Sends a drag-enter on the chart's centre and follows it with a drop only when the enter was
    // accepted, as a real drag would. It returns whether the window accepted the file.
    auto Drop = [this](const QString& File) {
      QMimeData Data;
      Data.setUrls({QUrl::fromLocalFile(File)});
      const QPoint At = FWindow->FlyChart->geometry().center();
      QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(FWindow.get(), &Enter);
      const bool Accepted = Enter.isAccepted();
      if (Accepted) {
        QDropEvent Dropped(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(FWindow.get(), &Dropped);
      }
      return Accepted;
    };
    const QString Text = Dir().filePath(QStringLiteral("notes.txt"));
    WriteBytes(Text, "x");
    // A .txt file is refused and nothing is loaded. This test loaded no log, so the series is
    // still empty.
    QVERIFY(!Drop(Text));
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{0});
    QVERIFY(Drop(Path));
    // The dropped log loads without any dialog being shown.
    QVERIFY(FDialogs->Shown.empty());
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{33});
    QVERIFY(FWindow->btnSave->isEnabled());
  }

  // A log named on the command line loads exactly as one chosen in the load dialog: the same
  // message lines, series, report and save states, without a dialog.
  void commandLineLogLoadsLikeTheLoadCommand_data() {
    QTest::addColumn<int>("Records");
    // -1 records means no file is written, so the load fails as for a missing log.
    QTest::addColumn<int>("CutAt");  // bytes kept, 0 for all
    QTest::newRow("flight") << 45 << 0;
    QTest::newRow("cut inside a record") << 30 << 512 + 512 + 2 + 4 * 30 + 11;
    QTest::newRow("one record") << 1 << 0;
    QTest::newRow("missing") << -1 << 0;
  }
  void commandLineLogLoadsLikeTheLoadCommand() {
    QFETCH(int, Records);
    QFETCH(int, CutAt);
    const QString Name = Dir().filePath(QStringLiteral("flight.r"));
    if (Records >= 0) {
      TFlightGenOptions Options;
      Options.Records = Records;
      std::string Bytes = GenerateFlightLog(Options);
      if (CutAt > 0) Bytes.resize(static_cast<size_t>(CutAt));
      WriteBytes(Name, Bytes);
    }
    Load(Name);
    // A second window gets the same file through OpenLogFile. It has no scripted dialog runner,
    // because it must never need one.
    TfrmMain Opened;
    Opened.show();
    Opened.OpenLogFile(Name);
    // The only dialog shown is the one from Load on the first window.
    QVERIFY(FDialogs->Shown.size() == 1);
    QCOMPARE(LogLines(Opened), LogLines(*FWindow));
    for (size_t i = 0; i < FWindow->Series().size(); ++i) {
      const TLineSeries& Expected = *FWindow->Series()[i];
      const TLineSeries& Got = *Opened.Series()[i];
      QCOMPARE(Got.Count(), Expected.Count());
      for (size_t k = 0; k < Got.Count(); ++k) QCOMPARE(Got.YValue(k), Expected.YValue(k));
    }
    // Pointers to members let the same comparison run on both windows for each save button and
    // save menu command.
    for (auto Member : {&TfrmMain::btnSave, &TfrmMain::btnSaveKml})
      QCOMPARE((Opened.*Member)->isEnabled(), (FWindow.get()->*Member)->isEnabled());
    for (auto Member : {&TfrmMain::mnuSaveXMLSS, &TfrmMain::mnuSaveKML})
      QCOMPARE((Opened.*Member)->isEnabled(), (FWindow.get()->*Member)->isEnabled());
    QCOMPARE(Opened.TABUL->Sheets()->Count(), FWindow->TABUL->Sheets()->Count());
    // A sheet exists only after a report was built. It is compared only when the first window has
    // one, and then the second must have one as well.
    if (const TKSheet* Expected = FWindow->TABUL->Sheets()->Sheet(0)) {
      const TKSheet* Got = Opened.TABUL->Sheets()->Sheet(0);
      QCOMPARE(Got->RowCount(), Expected->RowCount());
      QCOMPARE(Got->Cell(1, 0)->Data(), Expected->Cell(1, 0)->Data());
    }
  }

  // Each menu and each of its commands has a mnemonic letter of its own; a screen reader still
  // says the plain caption.
  void menusHaveMnemonics() {
    TfrmMain& W = *FWindow;
    QList<QKeySequence> MenuKeys;
    const QList<QMenu*> Menus{W.mnuFile, W.mnuFlight, W.mnuHelp};
    for (QMenu* Menu : Menus) {
      // A menu's mnemonic is the key its title marks. It must exist and must not repeat another
      // menu's.
      const QKeySequence Key = QKeySequence::mnemonic(Menu->title());
      QVERIFY2(!Key.isEmpty() && !MenuKeys.contains(Key), qPrintable(Menu->title()));
      MenuKeys << Key;
      QList<QKeySequence> ItemKeys;
      const QList<QAction*> Items = Menu->actions();
      QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Menu);
      // The accessible menu has one child per action, separators included, so child i lines up
      // with action i.
      QCOMPARE(Accessible->childCount(), Items.size());
      for (qsizetype i = 0; i < Items.size(); ++i) {
        // Separators have no caption and need no letter.
        if (Items[i]->isSeparator()) continue;
        const QKeySequence ItemKey = QKeySequence::mnemonic(Items[i]->text());
        // Command letters only have to be unique within their own menu.
        QVERIFY2(!ItemKey.isEmpty() && !ItemKeys.contains(ItemKey), qPrintable(Items[i]->text()));
        ItemKeys << ItemKey;
        QCOMPARE(Accessible->child(static_cast<int>(i))->text(QAccessible::Name), Caption(Items[i]->text()));
      }
    }
    QAccessibleInterface* Bar = QAccessible::queryAccessibleInterface(W.MainMenu);
    // The menu bar has exactly the File, Flight and Help menus, each named by its plain caption.
    QCOMPARE(Bar->childCount(), 3);
    for (int i = 0; i < 3; ++i) QCOMPARE(Bar->child(i)->text(QAccessible::Name), Caption(Menus[i]->title()));
  }

  // Alt and a letter open each menu ("?" is no letter: H, as Help elsewhere); in an open menu a
  // command's letter chooses it.
  void altAndALetterOpenTheMenus_data() {
    QTest::addColumn<int>("Key");
    QTest::addColumn<QString>("Menu");
    QTest::newRow("Alt+F: File") << int(Qt::Key_F) << "mnuFile";
    QTest::newRow("Alt+L: Flight") << int(Qt::Key_L) << "mnuFlight";
    QTest::newRow("Alt+H: ?") << int(Qt::Key_H) << "mnuHelp";
  }
  void altAndALetterOpenTheMenus() {
    QFETCH(int, Key);
    QFETCH(QString, Menu);
    // Key clicks go to the active window, so the window is activated first. The test waits until
    // the platform confirms it.
    QApplication::setActiveWindow(FWindow.get());
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    // Menus are found by object name, which the data rows give as strings.
    auto* Opened = FWindow->findChild<QMenu*>(Menu);
    QVERIFY(Opened);
    QTest::keyClick(FWindow.get(), static_cast<Qt::Key>(Key), Qt::AltModifier);
    QTRY_VERIFY(Opened->isVisible());
    if (Opened == FWindow->mnuFlight) {
      // In the Flight menu the U key chooses Summary. That closes the menu, ticks the command and
      // shows the summary panel.
      QTest::keyClick(Opened, Qt::Key_U);  // S&ummary
      QTRY_VERIFY(!Opened->isVisible());
      QVERIFY(FWindow->mnuSummary->isChecked());
      QVERIFY(FWindow->FlightSummary->isVisible());
      FWindow->mnuSummary->trigger();  // off again for the next run
      return;
    }
    // The other menus are closed with Escape. They only have to show that Alt and the letter
    // opened them.
    QTest::keyClick(Opened, Qt::Key_Escape);
    QTRY_VERIFY(!Opened->isVisible());
  }

  // The title names the log the window shows, by its file name; a load that fails keeps it.
  void titleNamesTheShownLog() {
    QCOMPARE(FWindow->windowTitle(), QStringLiteral("Ventorel"));
    Load(WriteFlight(Dir(), QStringLiteral("k.r"), 20));
    QCOMPARE(FWindow->windowTitle(), QStringLiteral("k.r - Ventorel"));
    // A failed load keeps the title of the log that is still shown.
    Load(Dir().filePath(QStringLiteral("missing.r")));
    QCOMPARE(FWindow->windowTitle(), QStringLiteral("k.r - Ventorel"));
    // A folder name with spaces and a capital .R extension: only the file name appears in the
    // title.
    Load(WriteFlight(QDir(Folder(QStringLiteral("logs of june"))), QStringLiteral("flight 2.R"), 1));
    QCOMPARE(FWindow->windowTitle(), QStringLiteral("flight 2.R - Ventorel"));
    // A name that is not UTF-8 (Latin-1 from an old card), as the command line gives it: it loads,
    // and the title shows what cannot be read as U+FFFD.
    TFlightGenOptions Options;
    Options.Records = 30;
    const std::string Native = QFile::encodeName(Dir().path()).toStdString() + "/caf\xE9.r";
    std::ofstream(Native, std::ios::binary) << GenerateFlightLog(Options);
    FWindow->OpenNativeLogFile(Native);
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{30});
    QCOMPARE(FWindow->windowTitle(), QString::fromUtf8("caf\xEF\xBF\xBD.r - Ventorel"));
    QVERIFY(LogLines(*FWindow).size() == 1);  // only the missing log's line
    std::filesystem::remove(Native);  // QTemporaryDir cannot name it to remove it
  }

  // A save or export dialog starts in the shown log's folder until the user saves with it
  // somewhere else; then it starts where it saved last, until a save in the log's folder makes it
  // follow the log again. Each dialog keeps its own folder.
  void saveDialogsStartInTheLogsFolder_data() {
    QTest::addColumn<QString>("Dialog");
    QTest::addColumn<QString>("Extension");
    QTest::newRow("report") << "SDXML" << ".ods";
    QTest::newRow("KML") << "SDKML" << ".kml";
    QTest::newRow("GPX") << "SDGPX" << ".gpx";
    QTest::newRow("CSV") << "SDCSV" << ".csv";
    QTest::newRow("flight page") << "SDHTML" << ".html";
  }
  void saveDialogsStartInTheLogsFolder() {
    QFETCH(QString, Dialog);
    QFETCH(QString, Extension);
    TfrmMain& W = *FWindow;
    // Each dialog name maps to the command that shows it, so one data row can run any of the five
    // dialogs.
    const std::map<QString, QAction*> Commands{
        {"SDXML", W.mnuSaveXMLSS}, {"SDKML", W.mnuSaveKML}, {"SDGPX", W.mnuExportGPX}, {"SDCSV", W.mnuExportCSV},
        {"SDHTML", W.mnuExportHTML}};
    // Runs Name's dialog answered with Answer ("" cancels) and returns it as it was shown.
    auto Run = [&](const QString& Name, const QString& Answer) {
      if (!Answer.isEmpty()) FDialogs->Answer(Answer);
      Commands.at(Name)->trigger();
      // The dialog is copied as it was shown, so later runs cannot change what this call returns.
      const TFileDialog Shown = FDialogs->Shown.back();
      // QCOMPARE returns from the enclosing function on failure. Wrapping it in a lambda that
      // returns void lets Run still return a TFileDialog.
      [&] { QCOMPARE(Shown.Name, Name); }();
      return Shown;
    };
    const QString A = Folder("a"), B = Folder("b"), C = Folder("c"), Elsewhere = Folder("elsewhere");
    Load(WriteFlight(QDir(A), QStringLiteral("flight.r"), 20));
    // The dialog starts in the log's folder. A cancel records nothing.
    QCOMPARE(Run(Dialog, "").Directory, A);
    QCOMPARE(Run(Dialog, "").Directory, A);  // a cancel changes nothing
    QCOMPARE(Run(Dialog, A + "/one" + Extension).Directory, A);
    // Saving elsewhere does not change the folder the dialog started in for this run. It changes
    // where the next run starts.
    QCOMPARE(Run(Dialog, Elsewhere + "/two" + Extension).Directory, A);
    TFileDialog Shown = Run(Dialog, "");
    QCOMPARE(Shown.Directory, Elsewhere);
    Load(WriteFlight(QDir(B), QStringLiteral("flight.r"), 20));
    Shown = Run(Dialog, B + "/three" + Extension);
    // Although this save was in B, it started in Elsewhere.
    QCOMPARE(Shown.Directory, Elsewhere);  // where it saved last, not the new log's folder
    if (Dialog == "SDXML") {
      QCOMPARE(Shown.FileName, QString());  // the report's dialog clears its name
    } else {
      QCOMPARE(Shown.FileName, Elsewhere + "/two" + Extension);  // the name chosen the time before
    }
    Load(WriteFlight(QDir(C), QStringLiteral("flight.r"), 20));
    Shown = Run(Dialog, "");
    // The last save was into B, which was the log's folder at the time. The dialog therefore
    // follows the log again and starts in the new log's folder, C.
    QCOMPARE(Shown.Directory, C);  // saved in its log's folder: follows the log again
    if (Dialog != "SDXML") QCOMPARE(Shown.FileName, C + "/three" + Extension);
    // All three saves actually wrote their files.
    for (const QString& Name : {A + "/one", Elsewhere + "/two", B + "/three"})
      QVERIFY2(QFileInfo::exists(Name + Extension), qPrintable(Name + Extension));
    QVERIFY(LogLines(W).isEmpty());
    // The other dialogs were never used: they start in the log's folder.
    for (const auto& [Name, Command] : Commands)
      if (Name != Dialog) QCOMPARE(Run(Name, "").Directory, C);
  }

  void aboutBoxIsModalAndOwned() {
    bool Seen = false;
    // The zero-delay timer runs once an event loop turns, which here is while the About dialog is
    // up and trigger() has not yet returned. It inspects the active modal widget.
    QTimer::singleShot(0, this, [&Seen] {
      auto* About = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
      QVERIFY(About);
      Seen = About->isModal() && About->parent() != nullptr;
      // Clicking BitBtn1 is expected to end the dialog, so trigger() can return and the checks
      // below run.
      About->BitBtn1->click();
    });
    FWindow->mnuAbout->trigger();
    QVERIFY(Seen);
    QVERIFY(FWindow->findChildren<TfrmAbout*>().isEmpty());  // freed when closed
  }

  void closeEndsTheWindow() {
    // The Close command hides the window. The object itself lives on until cleanup().
    FWindow->mnuClose->trigger();
    QVERIFY(!FWindow->isVisible());
  }
};

QTEST_MAIN(TestMainWindow)
#include "test_gui_mainwindow.moc"
