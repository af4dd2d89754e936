#include "app/unit_main.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>
#include <limits>
#include <optional>

#include "app/chartcursor.h"
#include "app/chartlegend.h"
#include "app/chartnavigator.h"
#include "app/chartpanes.h"
#include "app/chartseries.h"
#include "app/elapsedtimeticker.h"
#include "app/filedrop.h"
#include "app/flighteventsview.h"
#include "app/flightpathview.h"
#include "app/flightsummaryview.h"
#include "app/flightviewsettings.h"
#include "app/loadprogressview.h"
#include "app/mapsourcedialog.h"
#include "app/qtcolor.h"
#include "app/tilesource.h"
#include "app/unit_about.h"
#include "app/windowfit.h"
#include "app/windowload.h"
#include "app/windowtitle.h"
#include "export/flightconversion.h"
#include "flightlog/recordfields.h"
#include "tabulon/tabulon.h"

void TMemoLog::Add(const std::string& Line) { FMemo->appendPlainText(QString::fromUtf8(Line)); }

namespace {

constexpr int kClientWidth = 928;
constexpr int kClientHeight = 557;
constexpr int kSeriesLineWidth = 3;
constexpr int kPanelRightWidth = 152;

// A save dialog of one format that asks before overwriting, resizable, in the detail view.
TFileDialog SaveDialog(const char* Name, const char* DefaultExt, const char* Filter) {
  TFileDialog dialog;
  dialog.Kind = TFileDialog::TKind::Save;
  dialog.Name = QLatin1String(Name);
  dialog.DefaultExt = QLatin1String(DefaultExt);
  dialog.Filter = QLatin1String(Filter);
  dialog.OverwritePrompt = dialog.EnableSizing = dialog.ViewDetail = true;
  return dialog;
}

// File names go to the libraries in the file system's encoding.
std::string NativeName(const QString& FileName) { return QFile::encodeName(FileName).toStdString(); }

template <typename T>
T* Named(T* Object, const char* Name) {
  Object->setObjectName(QLatin1String(Name));
  return Object;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* Parent)
    : QMainWindow(Parent), FDialogs(MakeQtFileDialogRunner()), FSettings(OpenWindowSettings()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Ventorel"));

  auto* client = new QWidget(this);
  auto* clientLayout = new QHBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);
  setCentralWidget(client);

  CreateChart();
  LoadProgress = new TLoadProgressView(FlyChart);
  CreateSidePanes();
  CreateEventViews();
  CreatePanelRight();
  clientLayout->addWidget(SplitterChart, 1);
  clientLayout->addWidget(PanelRight);
  CreateMenu();
  CreateDialogs();
  CreateWorkbook();
  RestoreFlightView();

  FDrop = new TLogFileDrop(this);
  connect(FDrop, &TLogFileDrop::LogFileDropped, this, &TfrmMain::OpenLogFile);
  FLoad = new TWindowLoad(this);
  ConnectLoad();

  // The window manager's frame is known once the window is shown; until then the title bar is
  // what it most likely adds. A window put back where it was had its frame on the screen then: a
  // guessed frame would only move it.
  FPlacement = ReadWindowPlacement(*FSettings);
  if (!FPlacement.Normal.isValid())
    FEstimatedFrame = QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
  PlaceWindow(FEstimatedFrame);
  if (FPlacement.Maximized) setWindowState(windowState() | Qt::WindowMaximized);

  FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::SetFileDialogRunner(std::unique_ptr<TFileDialogRunner> Runner) {
  FDialogs = std::move(Runner);
}

void TfrmMain::PlaceWindow(QMargins Frame) {
  if (!FPlacement.Normal.isValid()) {
    FitToScreen(Frame);
    return;
  }
  QList<QRect> available;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) available << primary->availableGeometry();
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) available << screen->availableGeometry();
  if (available.isEmpty()) return;
  const QRect placed = PlacedOnScreens(FPlacement.Normal, available, Frame);
  // A window the screen made smaller than the minimum size stays as small as it was.
  const QSize minimum = MinimumWindowSize(ScreenHoldingMost(placed.marginsAdded(Frame), available).size(), Frame);
  setMinimumSize(minimum.boundedTo(placed.size()));
  setGeometry(placed);
}

void TfrmMain::FitToScreen(QMargins Frame) {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QSize wanted(kClientWidth, kClientHeight + MainMenu->sizeHint().height());
  setMinimumSize(MinimumWindowSize(available.size(), Frame));
  resize(FittedWindowSize(wanted, available.size(), Frame));
  move(CentredWindowPosition(size().grownBy(Frame), available));
}

void TfrmMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (FShown) return;
  FShown = true;
  // Where the platform already knows the frame at the first show, fit to it instead of the guess.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  if (!frame.isNull() && frame != FEstimatedFrame && !isMaximized()) PlaceWindow(frame);
  if (!FRestoredChartSplit.isEmpty()) SplitterChart->restoreState(FRestoredChartSplit);
  if (!FRestoredSideSplit.isEmpty()) SplitterSide->restoreState(FRestoredSideSplit);
}

void TfrmMain::closeEvent(QCloseEvent* Event) {
  FLoad->Cancel();  // closing does not wait for a load
  // Where the window is now is where the next run opens it.
  FPlacement = {normalGeometry(), isMaximized()};
  WriteWindowPlacement(*FSettings, FPlacement);
  FSettings->sync();
  QMainWindow::closeEvent(Event);
}

void TfrmMain::CreateChart() {
  FlyChart = Named(new QCustomPlot(this), "FlyChart");
  FlyChart->setAccessibleName(tr("Flight chart"));
  FlyChart->setAccessibleDescription(tr("Six logged quantities over the course of the flight"));
  // Hints are shown by FlyChartMouseMove itself, at the pointer.
  FlyChart->setMouseTracking(true);
  FlyChart->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
  FlyChart->setNotAntialiasedElements(QCP::aePlottables);
  FlyChart->yAxis->setLabel(QString());
  FlyChart->xAxis->setLabel(QString());
  FlyChart->xAxis->setTicker(QSharedPointer<TElapsedTimeTicker>::create());

  // The series in chart order, one per charted record field (its title and unit come from the
  // field); the chart's first default line colour serves MSL Altitude.
  const std::array<TLineSeries**, kChartFields.size()> members = {&SerMSL_Altitude, &SerSpeed,      &SerSysBatVol,
                                                                  &SerSysBatCur,    &SerSysBatVideo, &SerTemperature};
  const std::array<TColor, kChartFields.size()> colors = {clRed, clGreen, clFuchsia, clBlue, clOlive, clAqua};
  std::vector<TChartPanes::TPaneSeries> paneSeries;
  for (size_t i = 0; i < FSeries.size(); ++i) {
    const TRecordFieldInfo& field = RecordFieldInfo(kChartFields[i]);
    const QString title = QString::fromUtf8(field.ChartTitle.data(), static_cast<qsizetype>(field.ChartTitle.size()));
    FSeriesStore[i] = std::make_unique<TLineSeries>(FlyChart, title, ToQColor(colors[i]), kSeriesLineWidth);
    FSeries[i] = FSeriesStore[i].get();
    *members[i] = FSeries[i];
    const QString unit = QString::fromUtf8(field.Unit.data(), static_cast<qsizetype>(field.Unit.size()));
    paneSeries.push_back({FSeries[i], unit.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, unit)});
  }
  FCursorLine = std::make_unique<TCursorLine>(FlyChart, ToQColor(clPurple));
  SerLine = FCursorLine.get();

  FNavigator = new TChartNavigator(FlyChart, {FSeries.begin(), FSeries.end()});
  FChartPanes = new TChartPanes(FlyChart, std::move(paneSeries), SerLine);
  connect(FlyChart, &QCustomPlot::mouseMove, this, [this](QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    FlyChartMouseMove(FlyChart, Event->modifiers(), pos.x(), pos.y());
  });
}

void TfrmMain::CreateSidePanes() {
  SplitterChart = Named(new QSplitter(Qt::Horizontal, this), "SplitterChart");
  SplitterChart->setChildrenCollapsible(false);
  SplitterChart->addWidget(FlyChart);
  SplitterSide = Named(new QSplitter(Qt::Vertical, SplitterChart), "SplitterSide");
  SplitterSide->setChildrenCollapsible(false);
  FlightPath = new TFlightPathView(SplitterSide);
  FlightSummary = new TFlightSummaryView(SplitterSide);
  SplitterSide->addWidget(FlightPath);
  SplitterSide->addWidget(FlightSummary);
  SplitterChart->addWidget(SplitterSide);
  SplitterChart->setStretchFactor(0, 1);
  SplitterChart->setStretchFactor(1, 0);
  SplitterSide->hide();

  connect(FlightPath, &TFlightPathView::MouseMoved, this,
          [this](Qt::KeyboardModifiers Shift, int X, int Y) { FlightPathMouseMove(FlightPath, Shift, X, Y); });
  // Only the user's drags: a split set by the program is saved where it is set.
  connect(SplitterChart, &QSplitter::splitterMoved, this, &TfrmMain::SaveFlightViewChoices);
  connect(SplitterSide, &QSplitter::splitterMoved, this, &TfrmMain::SaveFlightViewChoices);
}

void TfrmMain::CreatePanelRight() {
  PanelRight = Named(new QWidget(this), "PanelRight");
  PanelRight->setFixedWidth(kPanelRightWidth);
  auto* column = new QVBoxLayout(PanelRight);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  PanelBTN = Named(new QWidget(PanelRight), "PanelBTN");
  PanelBTN->setFixedHeight(76);
  auto makeButton = [this](const char* Name, const char* Caption, const char* Hint, int Top) {
    auto* button = Named(new QPushButton(QLatin1String(Caption), PanelBTN), Name);
    button->setGeometry(20, Top, 112, 25);
    button->setToolTip(QLatin1String(Hint));
    return button;
  };
  btnLoad = makeButton("btnLoad", "Load *.r", "Load *.r", 0);
  btnSave = makeButton("btnSave", "Save ods/xml", "Save to ODS / excel XML format", 26);
  btnSaveKml = makeButton("btnSaveKml", "Save kml", "Saveflight path to kml", 51);
  btnSave->setEnabled(false);
  btnSaveKml->setEnabled(false);
  connect(btnLoad, &QPushButton::clicked, this, &TfrmMain::btnLoadClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmMain::btnSaveClick);
  connect(btnSaveKml, &QPushButton::clicked, this, &TfrmMain::btnSaveKmlClick);
  column->addWidget(PanelBTN);

  // The check group and the legend scroll when the window is too low for them beside the hint,
  // so that no part ever overlaps another; the hint below them always shows all its lines.
  ScrollChartControls = Named(new QScrollArea(PanelRight), "ScrollChartControls");
  ScrollChartControls->setFrameShape(QFrame::NoFrame);
  ScrollChartControls->setWidgetResizable(true);
  ScrollChartControls->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollChartControls->setAccessibleName(tr("Chart controls"));
  ScrollChartControls->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* controls = new QWidget(ScrollChartControls);
  controls->setObjectName(QStringLiteral("ChartControls"));
  auto* controlsColumn = new QVBoxLayout(controls);
  controlsColumn->setContentsMargins(0, 0, 0, 0);
  controlsColumn->setSpacing(0);

  CBGShowChart = Named(new QGroupBox(QStringLiteral("Show Chart:"), controls), "CBGShowChart");
  CBGShowChart->setFixedHeight(144);
  auto* items = new QVBoxLayout(CBGShowChart);
  items->setContentsMargins(6, 2, 6, 2);
  items->setSpacing(0);
  for (size_t i = 0; i < FSeries.size(); ++i) {
    auto* item = new QCheckBox(FSeries[i]->Title(), CBGShowChart);
    item->setObjectName(QStringLiteral("CBGShowChartItem%1").arg(i));
    item->setChecked(true);
    connect(item, &QCheckBox::toggled, this,
            [this, i](bool) { CBGShowChartItemClick(CBGShowChart, static_cast<int>(i)); });
    items->addWidget(item);
    CBGShowChartItems[i] = item;
  }
  controlsColumn->addWidget(CBGShowChart);

  CharLegend = Named(new TChartLegend({FSeries.begin(), FSeries.end()}, controls), "CharLegend");
  CharLegend->setFixedHeight(140);
  CharLegend->setAccessibleName(tr("Chart legend"));
  controlsColumn->addWidget(CharLegend);
  controlsColumn->addStretch(1);
  ScrollChartControls->setWidget(controls);
  column->addWidget(ScrollChartControls);

  LabelHint = Named(new QLabel(PanelRight), "LabelHint");
  QFont hintFont = LabelHint->font();
  hintFont.setPixelSize(11);
  LabelHint->setFont(hintFont);
  LabelHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelHint->setTextFormat(Qt::PlainText);
  LabelHint->setAccessibleName(tr("Values under the mouse"));
  // Grows downwards with its lines; a long value is cut at the panel's edge rather than
  // widening the panel.
  LabelHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(LabelHint, 1);

  PanelLog = Named(new QWidget(PanelRight), "PanelLog");
  PanelLog->setFixedHeight(102);
  auto* logColumn = new QVBoxLayout(PanelLog);
  logColumn->setContentsMargins(0, 0, 0, 0);
  logColumn->setSpacing(0);
  LabelMSG = Named(new QLabel(QStringLiteral("Msg:"), PanelLog), "LabelMSG");
  LabelMSG->setFixedHeight(14);
  LabelMSG->setAlignment(Qt::AlignCenter);
  MemoLog = Named(new QPlainTextEdit(PanelLog), "MemoLog");
  MemoLog->setReadOnly(true);
  MemoLog->setAcceptDrops(false);
  MemoLog->setAccessibleName(tr("Message log"));
  LabelMSG->setBuddy(MemoLog);
  logColumn->addWidget(LabelMSG);
  logColumn->addWidget(MemoLog, 1);
  column->addWidget(PanelLog);
  FMemoLog = std::make_unique<TMemoLog>(MemoLog);
}

void TfrmMain::CreateMenu() {
  // Every menu and command has a mnemonic, the letter after "&": Alt and that letter open a menu,
  // the letter alone chooses a command of an open menu. Screen readers say the caption without it.
  MainMenu = Named(menuBar(), "MainMenu");
  mnuFile = Named(MainMenu->addMenu(QStringLiteral("&File")), "mnuFile");
  mnuLoadR = Named(mnuFile->addAction(QStringLiteral("&Load *.r")), "mnuLoadR");
  mnuLoadR->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuSaveXMLSS = Named(mnuFile->addAction(QStringLiteral("&Save as ODS/XMLSS")), "mnuSaveXMLSS");
  mnuSaveXMLSS->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuSaveXMLSS->setEnabled(false);
  mnuSaveKML = Named(mnuFile->addAction(QStringLiteral("Save as &kml")), "mnuSaveKML");
  mnuSaveKML->setEnabled(false);  // like btnSaveKml: there is nothing to save yet
  MenuItem2 = Named(mnuFile->addSeparator(), "MenuItem2");
  mnuClose = Named(mnuFile->addAction(QStringLiteral("&Close")), "mnuClose");
  mnuClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

  mnuFlight = Named(MainMenu->addMenu(QStringLiteral("F&light")), "mnuFlight");
  mnuSummary = Named(mnuFlight->addAction(QStringLiteral("S&ummary")), "mnuSummary");
  mnuPath = Named(mnuFlight->addAction(QStringLiteral("&Path")), "mnuPath");
  mnuEvents = Named(mnuFlight->addAction(QStringLiteral("&Events")), "mnuEvents");
  mnuSeparateScales = Named(mnuFlight->addAction(QStringLiteral("&Separate scales")), "mnuSeparateScales");
  for (QAction* choice : {mnuSummary, mnuPath, mnuEvents, mnuSeparateScales}) choice->setCheckable(true);
  CreateMapMenu();
  mnuFlightExports = Named(mnuFlight->addSeparator(), "mnuFlightExports");
  mnuExportGPX = Named(mnuFlight->addAction(QStringLiteral("Export &GPX...")), "mnuExportGPX");
  mnuExportCSV = Named(mnuFlight->addAction(QStringLiteral("Export &CSV...")), "mnuExportCSV");
  mnuExportHTML = Named(mnuFlight->addAction(QStringLiteral("Export flight p&age...")), "mnuExportHTML");
  mnuExportGPX->setEnabled(false);  // like the save commands: there is nothing to export yet
  mnuExportCSV->setEnabled(false);
  mnuExportHTML->setEnabled(false);

  mnuHelp = Named(MainMenu->addMenu(QStringLiteral("&?")), "mnuHelp");
  mnuAbout = Named(mnuHelp->addAction(QStringLiteral("&About")), "mnuAbout");
  mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFileAction"));
  mnuFlight->menuAction()->setObjectName(QStringLiteral("mnuFlightAction"));
  mnuHelp->menuAction()->setObjectName(QStringLiteral("mnuHelpAction"));
  mnuHelp->menuAction()->setToolTip(tr("Help"));
  // "?" is no letter (Alt+? needs Shift on most keyboards): Alt+H opens it too, as it opens Help
  // elsewhere.
  auto* helpKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_H), this);
  connect(helpKey, &QShortcut::activated, this, [this] { MainMenu->setActiveAction(mnuHelp->menuAction()); });

  connect(mnuLoadR, &QAction::triggered, this, &TfrmMain::mnuLoadRClick);
  connect(mnuSaveXMLSS, &QAction::triggered, this, &TfrmMain::mnuSaveXMLSSClick);
  connect(mnuSaveKML, &QAction::triggered, this, &TfrmMain::mnuSaveKMLClick);
  connect(mnuExportGPX, &QAction::triggered, this, &TfrmMain::mnuExportGPXClick);
  connect(mnuExportCSV, &QAction::triggered, this, &TfrmMain::mnuExportCSVClick);
  connect(mnuExportHTML, &QAction::triggered, this, &TfrmMain::mnuExportHTMLClick);
  connect(mnuClose, &QAction::triggered, this, &TfrmMain::mnuCloseClick);
  connect(mnuAbout, &QAction::triggered, this, &TfrmMain::mnuAboutClick);
}

void TfrmMain::RestoreFlightView() {
  const TFlightViewChoices choices = ReadFlightViewChoices(*FSettings);
  // The splits are restored once the window has its size (see showEvent): a split restored
  // into a splitter of another width would not come back as it was.
  FRestoredChartSplit = choices.ChartSplit;
  FRestoredSideSplit = choices.SideSplit;
  mnuSummary->setChecked(choices.Summary);
  mnuPath->setChecked(choices.Path);
  mnuEvents->setChecked(choices.Events);
  mnuSeparateScales->setChecked(choices.SeparateScales);
  ShowSidePanes();
  ShowEventMarks();
  if (choices.SeparateScales) FChartPanes->SetSeparate(true);
  // Connected after the restore: restoring is no choice of the user's to save again.
  connect(mnuSummary, &QAction::toggled, this, &TfrmMain::mnuSummaryClick);
  connect(mnuPath, &QAction::toggled, this, &TfrmMain::mnuPathClick);
  connect(mnuEvents, &QAction::toggled, this, &TfrmMain::mnuEventsClick);
  connect(mnuSeparateScales, &QAction::toggled, this, &TfrmMain::mnuSeparateScalesClick);
  RestoreMap();
}

void TfrmMain::CreateDialogs() {
  ODR.Kind = TFileDialog::TKind::Open;
  ODR.Name = QStringLiteral("ODR");
  ODR.DefaultExt = QStringLiteral(".*.r");
  ODR.Filter = QStringLiteral("*.r|*.r|all (*.*)|*.*");

  SDXML.Kind = TFileDialog::TKind::Save;
  SDXML.Name = QStringLiteral("SDXML");
  SDXML.Filter = QStringLiteral("Open Document (*.ods)|*.ods|Excel xml (*.xml)|*.xml");
  SDXML.OverwritePrompt = SDXML.EnableSizing = SDXML.ViewDetail = true;

  SDKML = SaveDialog("SDKML", ".kml", "Keyhole Markup Language (*.kml)|*.kml");
  SDGPX = SaveDialog("SDGPX", ".gpx", "GPS Exchange Format (*.gpx)|*.gpx");
  SDCSV = SaveDialog("SDCSV", ".csv", "Comma-separated values (*.csv)|*.csv");
  SDHTML = SaveDialog("SDHTML", ".html", "Flight page (*.html)|*.html");
}

void TfrmMain::CreateWorkbook() {
  TABUL = std::make_unique<TTABULON>(nullptr);
  TABUL->SetName("TABUL");
  TKStyle* defaultStyle = TABUL->Styles()->DefaultStyle();
  defaultStyle->Font()->SetColor(clBlack);
  defaultStyle->Font()->SetHeight(-13);
  defaultStyle->Alignment()->SetRotate(0);
  defaultStyle->SetNumberFormat("General");
  TTABULDocumentProperties* properties = TABUL->DocumentProperties();
  properties->SetAuthor("none");
  properties->SetLastAuthor("none");
  properties->SetCompany("none");
  properties->SetVersion("11.9999");
  properties->SetCreated(40941.6875549421);  // 2 February 2012, 16:30:04.7
  TABUL->SetHorPixelSize(0.265);
  TABUL->SetVertPixelSize(0.265);
  FReport = std::make_unique<TFlightReport>(*TABUL);
}

void TfrmMain::FormCreate() { FLoaded = false; }

void TfrmMain::btnLoadClick() { LoadLog(); }
void TfrmMain::mnuLoadRClick() { LoadLog(); }
void TfrmMain::btnSaveClick() { SaveSpreadsheet(); }
void TfrmMain::mnuSaveXMLSSClick() { SaveSpreadsheet(); }
void TfrmMain::btnSaveKmlClick() { SaveKml(); }
void TfrmMain::mnuSaveKMLClick() { SaveKml(); }

void TfrmMain::CBGShowChartItemClick(QObject* /*Sender*/, int Index) {
  if (Index < 0 || Index >= static_cast<int>(FSeries.size())) return;
  FSeries[static_cast<size_t>(Index)]->SetActive(
      CBGShowChartItems[static_cast<size_t>(Index)]->isChecked());
  CharLegend->SeriesChanged();
  FChartPanes->Arrange();
  FNavigator->FitValueAxis();
  FlyChart->replot();
}

void TfrmMain::SetHintText(const QString& Text) {
  // A label with an accessible name hides its text from assistive technology: the
  // description carries the text, always together with it.
  LabelHint->setText(Text);
  LabelHint->setAccessibleDescription(Text);
  FlyChart->setToolTip(Text);
}

void TfrmMain::FlyChartMouseMove(QObject* /*Sender*/, Qt::KeyboardModifiers /*Shift*/, int X,
                                 int Y) {
  if (!FLoaded || X == FLastX) return;
  const TValueHint hint = BuildValueHint({FSeries.begin(), FSeries.end()}, X, QLocale());
  SetHintText(hint.Text);
  QToolTip::showText(FlyChart->mapToGlobal(QPoint(X, Y)), hint.Text, FlyChart);
  if (hint.HasPoint) {
    SerLine->SetPosition(hint.CursorX);
    MarkCursorRecordOnPath();
  }
  FLastX = X;
  FLastY = Y;
}

void TfrmMain::FlightPathMouseMove(QObject* /*Sender*/, Qt::KeyboardModifiers /*Shift*/, int X, int Y) {
  if (!FLoaded) return;
  const ptrdiff_t index = FlightPath->NearestRecord(QPoint(X, Y));
  if (index < 0 || static_cast<size_t>(index) >= SerMSL_Altitude->Count()) return;
  const size_t record = static_cast<size_t>(index);
  PutCursorOnRecord(record);
  QToolTip::showText(FlightPath->mapToGlobal(QPoint(X, Y)), LabelHint->text(), FlightPath);
}

void TfrmMain::PutCursorOnRecord(size_t Record) {
  const TValueHint hint = BuildValueHintAt({FSeries.begin(), FSeries.end()}, Record, QLocale());
  SetHintText(hint.Text);
  // Every series holds every record: any of them gives the record's X.
  SerLine->SetPosition(SerMSL_Altitude->XValue(Record));
  MarkCursorRecordOnPath();
  // The hint now shows this record: the next move over the chart must show its own, even at
  // the column the chart handled last.
  FLastX = std::numeric_limits<int32_t>::min();
}

void TfrmMain::mnuSummaryClick(bool /*Checked*/) {
  ShowSidePanes();
  SaveFlightViewChoices();
}

void TfrmMain::mnuPathClick(bool /*Checked*/) {
  ShowSidePanes();
  SaveFlightViewChoices();
}

void TfrmMain::mnuSeparateScalesClick(bool Checked) {
  FChartPanes->SetSeparate(Checked);
  FNavigator->FitValueAxis();
  FlyChart->replot();
  SaveFlightViewChoices();
}

void TfrmMain::ShowSidePanes() {
  const bool path = mnuPath->isChecked();
  const bool summary = mnuSummary->isChecked();
  const bool events = mnuEvents->isChecked();
  FlightPath->setVisible(path);
  FlightSummary->setVisible(summary);
  FlightEvents->setVisible(events);
  const bool side = path || summary || events;
  // Without a remembered split the side panes take the width they ask for.
  SplitterSide->setVisible(side);
  UpdateFlightPath();
}

void TfrmMain::UpdateFlightPath() {
  if (FlightPath->isHidden()) return;
  if (!FPathDrawn) {
    FlightPath->ShowFlight(FFlight.Records);
    FPathDrawn = true;
  }
  MarkCursorRecordOnPath();
}

void TfrmMain::MarkCursorRecordOnPath() {
  if (FlightPath->isHidden()) return;
  FlightPath->SetCursorRecord(SerMSL_Altitude->NearestByX(SerLine->Position()));
}

void TfrmMain::ShowFlightSummary(const std::vector<std::pair<std::string, std::string>>& Lines) {
  FlightSummary->SetLines(Lines);
}

TFlightViewChoices TfrmMain::FlightViewChoices() const {
  TFlightViewChoices choices;
  choices.Summary = mnuSummary->isChecked();
  choices.Path = mnuPath->isChecked();
  choices.Events = mnuEvents->isChecked();
  choices.SeparateScales = mnuSeparateScales->isChecked();
  // Before the first show the splitters do not hold the remembered splits yet.
  choices.ChartSplit = FShown ? SplitterChart->saveState() : FRestoredChartSplit;
  choices.SideSplit = FShown ? SplitterSide->saveState() : FRestoredSideSplit;
  return choices;
}

void TfrmMain::SaveFlightViewChoices() {
  WriteFlightViewChoices(*FSettings, FlightViewChoices());
  FSettings->sync();
}

void TfrmMain::mnuAboutClick() {
  TfrmAbout about(this);
  about.exec();
}

void TfrmMain::mnuCloseClick() { close(); }

void TfrmMain::SetDataLoaded(bool Value) {
  FLoaded = Value;
  btnSave->setEnabled(Value);
  mnuSaveXMLSS->setEnabled(Value);
  btnSaveKml->setEnabled(Value);
  mnuSaveKML->setEnabled(Value);
  mnuExportGPX->setEnabled(Value);
  mnuExportCSV->setEnabled(Value);
  mnuExportHTML->setEnabled(Value);
}

void TfrmMain::LoadLog() {
  if (!FDialogs->Execute(ODR, this)) return;
  OpenLogFile(ODR.FileName);
}

void TfrmMain::OpenLogFile(const QString& FileName) { OpenNativeLogFile(NativeName(FileName)); }

// Loading a log. The read and the preparation of all the window shows of the flight run on a
// thread of their own (app/windowload.h) while the window answers: it repaints, shows the load's
// progress over the chart when it takes a while, and can be closed, which cancels the load. The
// load commands and drops wait until the load has ended; the save commands are off from its
// start. The visible steps come in the order they always had: save commands off, the reader's
// lines, the charts, save commands on.

void TfrmMain::OpenNativeLogFile(const std::string& Name) {
  SetDataLoaded(false);
  TLoadOptions options;
  options.Track = !FlightPath->isHidden();  // a hidden path is drawn when it is first shown
  const uint64_t load = FLoad->Start(Name, options);
  SetLoading(true);
  LoadProgress->Begin(QFileInfo(QFile::decodeName(Name.c_str())).fileName(), [this] { return FLoad->Progress(); });
  // Whoever asked (the load command, the command line, a drop) goes on once the load has ended,
  // as before; the window answers meanwhile.
  FLoad->WaitFor(load);
}

void TfrmMain::ConnectLoad() {
  connect(FLoad, &TWindowLoad::ReadEnded, this, [this](const TReadOutcome& Read) {
    for (const std::string& line : Read.Messages) FMemoLog->Add(line);
    if (!Read.Error && Read.Result != kFlyLogOk) FMemoLog->Add("Warning: return code=" + std::to_string(Read.Result));
  });
  connect(FLoad, &TWindowLoad::Loaded, this, &TfrmMain::ShowLoadedFlight);
  // The charts stay as they were; the save commands stay off.
  connect(FLoad, &TWindowLoad::Failed, this, [this](const std::string& Error) { FMemoLog->Add("ReadFile error: " + Error); });
  connect(FLoad, &TWindowLoad::Ended, this, [this] {
    LoadProgress->End();
    SetLoading(false);
  });
}

bool TfrmMain::Loading() const { return FLoad->Running(); }

void TfrmMain::SetLoading(bool Value) {
  btnLoad->setEnabled(!Value);
  mnuLoadR->setEnabled(!Value);
  FDrop->SetAccepting(!Value);
}

void TfrmMain::ShowLoadedFlight(TPreparedFlight& Prepared) {
  FFlight = std::move(Prepared.Flight);
  // The report is built from the flight when a save first needs it.
  FReport->Forget();
  for (size_t s = 0; s < FSeries.size(); ++s) FSeries[s]->SetPoints(std::move(Prepared.Series[s]));
  FPathDrawn = Prepared.Track != nullptr;
  if (FPathDrawn) FlightPath->ShowTrack(std::move(Prepared.Track));
  ShowFlightEvents(std::move(Prepared.Events));
  setWindowTitle(MainWindowTitle(FFlight.Name));
  FNavigator->ShowWholeFlight();
  FlyChart->replot();
  UpdateFlightPath();
  ShowFlightSummary(Prepared.Summary);
  if (FFlight.Records.size() > 1) SetDataLoaded(true);
}

void TfrmMain::SaveSpreadsheet() {
  if (!FLoaded) return;
  try {
    SDXML.FileName.clear();
    SDXML.Files.clear();
    if (!RunSaveDialog(SDXML)) return;
    QString fileName = SDXML.FileName;
    QString mark = fileName.right(4).toUpper();
    // A name typed without an extension takes the one of the selected filter.
    if (!mark.isEmpty() && !mark.startsWith(QLatin1Char('.'))) {
      if (SDXML.FilterIndex == 1) {
        mark = QStringLiteral(".ODS");
        fileName += QStringLiteral(".ods");
      } else if (SDXML.FilterIndex == 2) {
        mark = QStringLiteral(".XML");
        fileName += QStringLiteral(".xml");
      }
    }
    WriteFlight(mark == QStringLiteral(".ODS") ? TFlightFormat::Ods : TFlightFormat::Xml, fileName, "Write error: ");
  } catch (const std::exception& Error) {
    FMemoLog->Add(std::string("Write error: ") + Error.what());
  }
}

void TfrmMain::mnuExportGPXClick() { ExportFlight(SDGPX, TFlightFormat::Gpx, "GPX error: "); }

void TfrmMain::mnuExportCSVClick() { ExportFlight(SDCSV, TFlightFormat::Csv, "CSV error: "); }

void TfrmMain::mnuExportHTMLClick() { ExportFlight(SDHTML, TFlightFormat::Html, "HTML error: "); }

void TfrmMain::SaveKml() { ExportFlight(SDKML, TFlightFormat::Kml, "KML error: "); }

void TfrmMain::ExportFlight(TFileDialog& Dialog, TFlightFormat Format, const char* Prefix) {
  if (!FLoaded) return;
  try {
    if (!RunSaveDialog(Dialog)) return;
    WriteFlight(Format, Dialog.FileName, Prefix);
  } catch (const std::exception& error) {
    FMemoLog->Add(Prefix + std::string(error.what()));
  }
}

void TfrmMain::WriteFlight(TFlightFormat Format, const QString& FileName, const char* Prefix) {
  const TFlightOutput output{Format, NativeName(FileName)};
  for (const TOutputResult& result : WriteFlightOutputs(FFlight, {&output, 1}, *FReport))
    if (result.Status != TOutputResult::TStatus::Written) FMemoLog->Add(Prefix + result.Reason);
}

bool TfrmMain::RunSaveDialog(TFileDialog& Dialog) {
  const QString logFolder = QFileInfo(QFile::decodeName(FFlight.Name.c_str())).absolutePath();
  TSaveFolder& folder = FSaveFolders[Dialog.Name];
  Dialog.Directory = folder.StartFolder(logFolder);
  // A name kept from the time before is offered again, in the folder the dialog starts in.
  if (!Dialog.FileName.isEmpty())
    Dialog.FileName = QDir(Dialog.Directory).filePath(QFileInfo(Dialog.FileName).fileName());
  if (!FDialogs->Execute(Dialog, this)) return false;
  folder.Saved(Dialog.FileName, logFolder);
  return true;
}

// The map under the flight path. Nothing is asked of a tile server while "Map" is off; the first
// switch-on for these settings says in the message log what the requests tell the server.

void TfrmMain::CreateMapMenu() {
  mnuMap = Named(mnuFlight->addAction(QStringLiteral("&Map")), "mnuMap");
  mnuMap->setCheckable(true);
  mnuMapSource = Named(mnuFlight->addAction(QStringLiteral("Map s&ource...")), "mnuMapSource");
  connect(mnuMapSource, &QAction::triggered, this, &TfrmMain::mnuMapSourceClick);
}

void TfrmMain::RestoreMap() {
  const TMapChoices choices = ReadMapChoices(*FSettings);
  FMapPrivacyNoted = choices.PrivacyNoted;
  if (!choices.Source.isEmpty()) FlightPath->SetMapSource(choices.Source);
  mnuMap->setChecked(choices.Map);
  if (choices.Map) NoteMapPrivacy();  // settings that turned the map on without the note
  FlightPath->SetMapShown(choices.Map);
  connect(mnuMap, &QAction::toggled, this, &TfrmMain::mnuMapClick);
}

void TfrmMain::NoteMapPrivacy() {
  if (FMapPrivacyNoted) return;
  const std::string host = TileHost(FlightPath->MapSource().toStdString());
  FMemoLog->Add("Map: tile requests tell the tile server (" + host + ") where the flight was.");
  FMapPrivacyNoted = true;
}

void TfrmMain::mnuMapClick(bool Checked) {
  if (Checked) NoteMapPrivacy();
  FlightPath->SetMapShown(Checked);
  SaveMapChoices();
}

void TfrmMain::mnuMapSourceClick() {
  const std::optional<QString> source = AskMapSource(this, FlightPath->MapSource());
  if (!source) return;
  FlightPath->SetMapSource(*source);
  SaveMapChoices();
}

void TfrmMain::SaveMapChoices() {
  TMapChoices choices;
  choices.Map = mnuMap->isChecked();
  choices.Source = FlightPath->MapSource();
  choices.PrivacyNoted = FMapPrivacyNoted;
  WriteMapChoices(*FSettings, choices);
  FSettings->sync();
}
