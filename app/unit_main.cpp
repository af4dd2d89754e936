#include "app/unit_main.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <exception>

#include "app/chartcursor.h"
#include "app/chartlegend.h"
#include "app/chartnavigator.h"
#include "app/chartseries.h"
#include "app/filedrop.h"
#include "app/qtcolor.h"
#include "app/unit_about.h"
#include "export/decodedlog.h"
#include "export/kmlexport.h"
#include "export/reportsave.h"
#include "flightlog/flydisplay.h"
#include "flightlog/flylog.h"
#include "tabulon/tabulon.h"

void TMemoLog::Add(const std::string& Line) { FMemo->appendPlainText(QString::fromUtf8(Line)); }

namespace {

constexpr int kClientWidth = 928;
constexpr int kClientHeight = 557;
constexpr int kSeriesLineWidth = 3;

// File names go to the libraries in the file system's encoding.
std::string NativeName(const QString& FileName) { return QFile::encodeName(FileName).toStdString(); }

template <typename T>
T* Named(T* Object, const char* Name) {
  Object->setObjectName(QLatin1String(Name));
  return Object;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* Parent) : QMainWindow(Parent), FDialogs(MakeQtFileDialogRunner()) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Ventorel"));

  auto* Client = new QWidget(this);
  auto* ClientLayout = new QHBoxLayout(Client);
  ClientLayout->setContentsMargins(0, 0, 0, 0);
  ClientLayout->setSpacing(0);
  setCentralWidget(Client);

  CreateChart();
  CreatePanelRight();
  ClientLayout->addWidget(FlyChart, 1);
  ClientLayout->addWidget(PanelRight);
  CreateMenu();
  CreateDialogs();
  CreateWorkbook();

  auto* Drop = new TLogFileDrop(this);
  connect(Drop, &TLogFileDrop::LogFileDropped, this, &TfrmMain::OpenLogFile);

  resize(kClientWidth, kClientHeight + MainMenu->sizeHint().height());
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    QRect Frame = frameGeometry();
    Frame.moveCenter(Screen->availableGeometry().center());
    move(Frame.topLeft());
  }

  FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::SetFileDialogRunner(std::unique_ptr<TFileDialogRunner> Runner) {
  FDialogs = std::move(Runner);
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

  struct TSeriesSetting {
    TLineSeries** Member;
    const char* Title;
    TColor Color;
  };
  // The chart's first default line colour serves MSL Altitude.
  const TSeriesSetting Settings[] = {
      {&SerMSL_Altitude, "MSL Altitude", clRed},   {&SerSpeed, "Speed", clGreen},
      {&SerSysBatVol, "SysBatVoltage", clFuchsia}, {&SerSysBatCur, "SysBatCur", clBlue},
      {&SerSysBatVideo, "SysBatVideo", clOlive},   {&SerTemperature, "Temperature", clAqua},
  };
  for (size_t i = 0; i < FSeries.size(); ++i) {
    FSeriesStore[i] = std::make_unique<TLineSeries>(FlyChart, QLatin1String(Settings[i].Title),
                                                    ToQColor(Settings[i].Color), kSeriesLineWidth);
    FSeries[i] = FSeriesStore[i].get();
    *Settings[i].Member = FSeries[i];
  }
  FCursorLine = std::make_unique<TCursorLine>(FlyChart, ToQColor(clPurple));
  SerLine = FCursorLine.get();

  FNavigator = new TChartNavigator(FlyChart, {FSeries.begin(), FSeries.end()});
  connect(FlyChart, &QCustomPlot::mouseMove, this, [this](QMouseEvent* Event) {
    const QPoint Pos = Event->position().toPoint();
    FlyChartMouseMove(FlyChart, Event->modifiers(), Pos.x(), Pos.y());
  });
}

void TfrmMain::CreatePanelRight() {
  PanelRight = Named(new QWidget(this), "PanelRight");
  PanelRight->setFixedWidth(152);
  auto* Column = new QVBoxLayout(PanelRight);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);

  PanelBTN = Named(new QWidget(PanelRight), "PanelBTN");
  PanelBTN->setFixedHeight(76);
  auto MakeButton = [this](const char* Name, const char* Caption, const char* Hint, int Top) {
    auto* Button = Named(new QPushButton(QLatin1String(Caption), PanelBTN), Name);
    Button->setGeometry(20, Top, 112, 25);
    Button->setToolTip(QLatin1String(Hint));
    return Button;
  };
  btnLoad = MakeButton("btnLoad", "Load *.r", "Load *.r", 0);
  btnSave = MakeButton("btnSave", "Save ods/xml", "Save to ODS / excel XML format", 26);
  btnSaveKml = MakeButton("btnSaveKml", "Save kml", "Saveflight path to kml", 51);
  btnSave->setEnabled(false);
  btnSaveKml->setEnabled(false);
  connect(btnLoad, &QPushButton::clicked, this, &TfrmMain::btnLoadClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmMain::btnSaveClick);
  connect(btnSaveKml, &QPushButton::clicked, this, &TfrmMain::btnSaveKmlClick);
  Column->addWidget(PanelBTN);

  CBGShowChart = Named(new QGroupBox(QStringLiteral("Show Chart:"), PanelRight), "CBGShowChart");
  CBGShowChart->setFixedHeight(144);
  auto* Items = new QVBoxLayout(CBGShowChart);
  Items->setContentsMargins(6, 2, 6, 2);
  Items->setSpacing(0);
  for (size_t i = 0; i < FSeries.size(); ++i) {
    auto* Item = new QCheckBox(FSeries[i]->Title(), CBGShowChart);
    Item->setObjectName(QStringLiteral("CBGShowChartItem%1").arg(i));
    Item->setChecked(true);
    connect(Item, &QCheckBox::toggled, this,
            [this, i](bool) { CBGShowChartItemClick(CBGShowChart, static_cast<int>(i)); });
    Items->addWidget(Item);
    CBGShowChartItems[i] = Item;
  }
  Column->addWidget(CBGShowChart);

  CharLegend = Named(new TChartLegend({FSeries.begin(), FSeries.end()}, PanelRight), "CharLegend");
  CharLegend->setFixedHeight(140);
  CharLegend->setAccessibleName(tr("Chart legend"));
  Column->addWidget(CharLegend);

  LabelHint = Named(new QLabel(PanelRight), "LabelHint");
  QFont HintFont = LabelHint->font();
  HintFont.setPixelSize(11);
  LabelHint->setFont(HintFont);
  LabelHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelHint->setTextFormat(Qt::PlainText);
  LabelHint->setAccessibleName(tr("Values under the mouse"));
  Column->addWidget(LabelHint, 1);

  PanelLog = Named(new QWidget(PanelRight), "PanelLog");
  PanelLog->setFixedHeight(102);
  auto* LogColumn = new QVBoxLayout(PanelLog);
  LogColumn->setContentsMargins(0, 0, 0, 0);
  LogColumn->setSpacing(0);
  LabelMSG = Named(new QLabel(QStringLiteral("Msg:"), PanelLog), "LabelMSG");
  LabelMSG->setFixedHeight(14);
  LabelMSG->setAlignment(Qt::AlignCenter);
  MemoLog = Named(new QPlainTextEdit(PanelLog), "MemoLog");
  MemoLog->setReadOnly(true);
  MemoLog->setAcceptDrops(false);
  MemoLog->setAccessibleName(tr("Message log"));
  LabelMSG->setBuddy(MemoLog);
  LogColumn->addWidget(LabelMSG);
  LogColumn->addWidget(MemoLog, 1);
  Column->addWidget(PanelLog);
  FMemoLog = std::make_unique<TMemoLog>(MemoLog);
}

void TfrmMain::CreateMenu() {
  MainMenu = Named(menuBar(), "MainMenu");
  mnuFile = Named(MainMenu->addMenu(QStringLiteral("File")), "mnuFile");
  mnuLoadR = Named(mnuFile->addAction(QStringLiteral("Load *.r")), "mnuLoadR");
  mnuLoadR->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuSaveXMLSS = Named(mnuFile->addAction(QStringLiteral("Save as ODS/XMLSS")), "mnuSaveXMLSS");
  mnuSaveXMLSS->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuSaveXMLSS->setEnabled(false);
  mnuSaveKML = Named(mnuFile->addAction(QStringLiteral("Save as kml")), "mnuSaveKML");
  mnuSaveKML->setEnabled(false);  // like btnSaveKml: there is nothing to save yet
  MenuItem2 = Named(mnuFile->addSeparator(), "MenuItem2");
  mnuClose = Named(mnuFile->addAction(QStringLiteral("Close")), "mnuClose");
  mnuClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  mnuHelp = Named(MainMenu->addMenu(QStringLiteral("?")), "mnuHelp");
  mnuAbout = Named(mnuHelp->addAction(QStringLiteral("About")), "mnuAbout");
  mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFileAction"));
  mnuHelp->menuAction()->setObjectName(QStringLiteral("mnuHelpAction"));
  mnuHelp->menuAction()->setToolTip(tr("Help"));

  connect(mnuLoadR, &QAction::triggered, this, &TfrmMain::mnuLoadRClick);
  connect(mnuSaveXMLSS, &QAction::triggered, this, &TfrmMain::mnuSaveXMLSSClick);
  connect(mnuSaveKML, &QAction::triggered, this, &TfrmMain::mnuSaveKMLClick);
  connect(mnuClose, &QAction::triggered, this, &TfrmMain::mnuCloseClick);
  connect(mnuAbout, &QAction::triggered, this, &TfrmMain::mnuAboutClick);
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

  SDKML.Kind = TFileDialog::TKind::Save;
  SDKML.Name = QStringLiteral("SDKML");
  SDKML.DefaultExt = QStringLiteral(".kml");
  SDKML.Filter = QStringLiteral("Keyhole Markup Language (*.kml)|*.kml");
  SDKML.OverwritePrompt = SDKML.EnableSizing = SDKML.ViewDetail = true;
}

void TfrmMain::CreateWorkbook() {
  TABUL = std::make_unique<TTABULON>(nullptr);
  TABUL->SetName("TABUL");
  TKStyle* Default = TABUL->Styles()->DefaultStyle();
  Default->Font()->SetColor(clBlack);
  Default->Font()->SetHeight(-13);
  Default->Alignment()->SetRotate(0);
  Default->SetNumberFormat("General");
  TTABULDocumentProperties* Properties = TABUL->DocumentProperties();
  Properties->SetAuthor("none");
  Properties->SetLastAuthor("none");
  Properties->SetCompany("none");
  Properties->SetVersion("11.9999");
  Properties->SetCreated(40941.6875549421);  // 2 February 2012, 16:30:04.7
  TABUL->SetHorPixelSize(0.265);
  TABUL->SetVertPixelSize(0.265);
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
  const TValueHint Hint = BuildValueHint({FSeries.begin(), FSeries.end()}, X, QLocale());
  SetHintText(Hint.Text);
  QToolTip::showText(FlyChart->mapToGlobal(QPoint(X, Y)), Hint.Text, FlyChart);
  if (Hint.HasPoint) SerLine->SetPosition(Hint.CursorX);
  FLastX = X;
  FLastY = Y;
}

void TfrmMain::mnuAboutClick() {
  TfrmAbout About(this);
  About.exec();
}

void TfrmMain::mnuCloseClick() { close(); }

void TfrmMain::SetDataLoaded(bool Value) {
  FLoaded = Value;
  btnSave->setEnabled(Value);
  mnuSaveXMLSS->setEnabled(Value);
  btnSaveKml->setEnabled(Value);
  mnuSaveKML->setEnabled(Value);
}

void TfrmMain::LoadLog() {
  if (!FDialogs->Execute(ODR, this)) return;
  OpenLogFile(ODR.FileName);
}

void TfrmMain::OpenLogFile(const QString& FileName) {
  bool chartChanged = false;
  try {
    SetDataLoaded(false);
    const std::string name = NativeName(FileName);
    const TDecodedLog log = ReadLogIntoReport(name, *TABUL, FMemoLog.get());
    if (log.Result != kFlyLogOk) FMemoLog->Add("Warning: return code=" + std::to_string(log.Result));
    chartChanged = true;
    ShowRecords(log.Records);
    if (log.RecordCount > 1) SetDataLoaded(true);
  } catch (const std::exception& Error) {
    FMemoLog->Add(std::string("ReadFile error: ") + Error.what());
  }
  if (chartChanged) {
    FNavigator->ShowWholeFlight();
    FlyChart->replot();
  }
}

void TfrmMain::ShowRecords(const TFlyOSDArray& Records) {
  for (TLineSeries* line : FSeries) {
    line->Clear();
    line->Reserve(Records.size());
  }
  for (size_t i = 0; i < Records.size(); ++i) {
    const TFlyOSDRecord& record = Records[i];
    const double x = static_cast<double>(i) / 2;
    SerSysBatCur->AddXY(x, ShownBatCur(record));
    SerSysBatVol->AddXY(x, ShownBatVol(record));
    SerSpeed->AddXY(x, ShownSpeed(record));
    SerTemperature->AddXY(x, ShownTemperature(record));
    SerSysBatVideo->AddXY(x, ShownBatVideo(record));
    SerMSL_Altitude->AddXY(x, ShownAltitude(record));
  }
}

void TfrmMain::SaveSpreadsheet() {
  if (!FLoaded) return;
  try {
    SDXML.FileName.clear();
    SDXML.Files.clear();
    if (!FDialogs->Execute(SDXML, this)) return;
    QString FileName = SDXML.FileName;
    QString Mark = FileName.right(4).toUpper();
    // A name typed without an extension takes the one of the selected filter.
    if (!Mark.isEmpty() && !Mark.startsWith(QLatin1Char('.'))) {
      if (SDXML.FilterIndex == 1) {
        Mark = QStringLiteral(".ODS");
        FileName += QStringLiteral(".ods");
      } else if (SDXML.FilterIndex == 2) {
        Mark = QStringLiteral(".XML");
        FileName += QStringLiteral(".xml");
      }
    }
    const TReportKind kind = Mark == QStringLiteral(".ODS") ? TReportKind::Ods : TReportKind::ExcelXml;
    SaveFlyReport(NativeName(FileName), *TABUL, kind);
  } catch (const std::exception& Error) {
    FMemoLog->Add(std::string("Write error: ") + Error.what());
  }
}

void TfrmMain::SaveKml() {
  if (!FLoaded) return;
  try {
    if (!FDialogs->Execute(SDKML, this)) return;
    const std::string Name = NativeName(SDKML.FileName);
    TVectorLog Messages;
    if (!ExportFlightPathKml(Name, *TABUL, &Messages)) {
      std::string Reason;
      for (const std::string& Line : Messages.Lines) Reason += (Reason.empty() ? "" : " ") + Line;
      if (Reason.empty()) Reason = "Can not create file " + Name;
      FMemoLog->Add("KML error: " + Reason);
    }
  } catch (const std::exception& Error) {
    FMemoLog->Add(std::string("KML error: ") + Error.what());
  }
}
