// The main window on the screen it is given (the test runs on a 1600 x 1000 screen, as it is and
// scaled by 2, and on a screen smaller than the window's minimum size): it opens inside the
// screen, can be made as small as its minimum size, keeps its size when a log is loaded, down to
// its minimum size the parts of the right panel never overlap, and it opens where it was closed
// the run before, maximised or not, brought back onto the screen when that is no longer there.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "app/chartlegend.h"
#include "app/flightviewsettings.h"
#include "app/unit_main.h"
#include "app/windowfit.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"

namespace {

struct TPart {
  QString Name;
  QRect Bounds;  // what is visible of it, in PanelRight's coordinates
};

// The visible rectangle of Widget in Panel's coordinates: clipped by every ancestor up to Panel
// (the scroll area's viewport hides what is scrolled away).
QRect VisibleIn(const QWidget* Widget, const QWidget* Panel) {
  QRect bounds(Widget->mapTo(Panel, QPoint(0, 0)), Widget->size());
  for (const QWidget* parent = Widget->parentWidget(); parent && parent != Panel; parent = parent->parentWidget())
    bounds &= QRect(parent->mapTo(Panel, QPoint(0, 0)), parent->size());
  return bounds;
}

}  // namespace

class TestWindowFit : public QObject {
  Q_OBJECT

 private:
  TSettingsLocation FSettings;
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TfrmMain> FWindow;

  QRect Available() const { return FWindow->screen()->availableGeometry(); }
  QMargins Frame() const {
    const QRect outer = FWindow->frameGeometry(), inner = FWindow->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
  }

  // A flight loaded and the mouse over the chart, so that the hint shows its six lines.
  void LoadAndHint() {
    auto dialogs = std::make_unique<TScriptedDialogs>();
    dialogs->Answer(WriteFlight(QDir(FDir->path()), QStringLiteral("f.r"), 400));
    FWindow->SetFileDialogRunner(std::move(dialogs));
    FWindow->btnLoad->click();
    QCustomPlot* chart = FWindow->FlyChart;
    const QPointF at = chart->axisRect()->center();
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    QApplication::processEvents();
    QCOMPARE(FWindow->LabelHint->text().count(QStringLiteral("\r\n")), 6);
  }

 private slots:
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    FWindow = std::make_unique<TfrmMain>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    QApplication::processEvents();
  }

  void cleanup() {
    FWindow.reset();
    FDir.reset();
  }

  // Inside the screen, frame and all; as designed where the screen has room for it.
  void opensInsideTheScreen() {
    const QRect available = Available();
    QVERIFY2(available.contains(FWindow->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                            .arg(FWindow->frameGeometry().x()).arg(FWindow->frameGeometry().y())
                            .arg(FWindow->frameGeometry().width()).arg(FWindow->frameGeometry().height())
                            .arg(available.width()).arg(available.height())));
    const QSize designed(928, 557);
    const QSize client = FWindow->centralWidget()->size();
    if (available.width() >= 1000 && available.height() >= 700) {
      QCOMPARE(client, designed);
    } else {
      QVERIFY(client.width() <= designed.width() && client.height() <= designed.height());
      // As large as the screen allows.
      QVERIFY(FWindow->frameGeometry().width() >= available.width() - 8);
    }
  }

  // At most 800 x 450 (or the screen), and nothing inside asks for more: the layout's own
  // minimum fits in it, so no part is squeezed below its own minimum.
  void minimumSize() {
    const QSize minimum = FWindow->minimumSize();
    QVERIFY(minimum.width() <= kMinimumWindowSize.width() && minimum.height() <= kMinimumWindowSize.height());
    QVERIFY(minimum.width() <= Available().width() && minimum.height() <= Available().height());
    QVERIFY(minimum.width() > 0 && minimum.height() > 0);
    const QSize needed = FWindow->layout()->minimumSize();
    QVERIFY2(needed.width() <= minimum.width() && needed.height() <= minimum.height(),
             qPrintable(QStringLiteral("the layout needs %1 x %2").arg(needed.width()).arg(needed.height())));
    FWindow->resize(300, 200);
    QCOMPARE(FWindow->size(), minimum);
  }

  // Closed somewhere, the window opens there in the next run; closed maximised, it opens
  // maximised and goes back to where it was when it is restored.
  void placeRememberedAcrossRuns() {
    TSettingsLocation runs;
    FWindow = std::make_unique<TfrmMain>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    const QRect available = Available();
    const QMargins frame = Frame();
    // A size and place of the user's: smaller than as opened where the screen has room for that,
    // off the centre, on the screen.
    const QSize size = (FWindow->size() - QSize(60, 40)).expandedTo(FWindow->minimumSize());
    const QSize free = available.size() - size.grownBy(frame);
    const QPoint offset(std::max(free.width() / 5, 0), std::max(free.height() / 5, 0));
    const QRect chosen(available.topLeft() + QPoint(frame.left(), frame.top()) + offset, size);
    FWindow->setGeometry(chosen);
    QApplication::processEvents();
    QCOMPARE(FWindow->geometry(), chosen);
    FWindow->close();

    FWindow = std::make_unique<TfrmMain>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    QCOMPARE(FWindow->geometry(), chosen);
    QVERIFY(!FWindow->isMaximized());
    FWindow->showMaximized();
    QTRY_VERIFY(FWindow->isMaximized());
    FWindow->close();

    FWindow = std::make_unique<TfrmMain>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    QVERIFY(FWindow->isMaximized());
    QTRY_COMPARE(FWindow->frameGeometry().size(), available.size());
    FWindow->showNormal();
    QTRY_COMPARE(FWindow->geometry(), chosen);
    FWindow->close();
    FWindow = std::make_unique<TfrmMain>();  // for cleanup, at the settings of the other tests
    FSettings.Use();
  }

  // A place kept from a run on other screens (a second screen since removed, a larger screen)
  // comes back onto this screen, at the size it had where that fits.
  void placeOffTheScreenComesBack_data() {
    QTest::addColumn<QPoint>("Offset");  // from the screen's top-left corner
    QTest::addColumn<QSize>("Size");     // QSize(): 60 less than the screen in each direction
    QTest::newRow("on a screen to the right") << QPoint(5000, 100) << QSize(820, 460);
    QTest::newRow("on a screen to the left") << QPoint(-2000, 0) << QSize(820, 460);
    QTest::newRow("half past the bottom edge") << QPoint(20, 300) << QSize(820, 460);
    QTest::newRow("title bar above the screen") << QPoint(20, -8) << QSize(820, 460);
    QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(4000, 3000);
  }
  void placeOffTheScreenComesBack() {
    QFETCH(QPoint, Offset);
    QFETCH(QSize, Size);
    TSettingsLocation runs;
    const QRect available = Available();
    const QRect kept(available.topLeft() + Offset, Size);
    WriteWindowPlacement(*OpenWindowSettings(), {kept, false});
    FWindow = std::make_unique<TfrmMain>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    const QRect opened = FWindow->frameGeometry();
    QVERIFY2(available.contains(opened),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                            .arg(opened.x()).arg(opened.y()).arg(opened.width()).arg(opened.height())
                            .arg(available.width()).arg(available.height())));
    const QSize room = available.size().shrunkBy(Frame());
    QCOMPARE(FWindow->size(), Size.boundedTo(room).expandedTo(FWindow->minimumSize()));
    FWindow = std::make_unique<TfrmMain>();
    FSettings.Use();
  }

  void loadingNeverResizes() {
    const QSize before = FWindow->size();
    LoadAndHint();
    QCOMPARE(FWindow->size(), before);
    FWindow->resize(FWindow->minimumSize());
    QApplication::processEvents();
    const QSize small = FWindow->size();
    LoadAndHint();
    QCOMPARE(FWindow->size(), small);
  }

  // The buttons, the check group and its items, the legend, the hint, "Msg:" and the message
  // log: inside the panel, never over each other, at the minimum size, at the designed size,
  // and low and narrow in between. What the panel cannot show at once scrolls.
  void rightPanelPartsNeverOverlap_data() {
    QTest::addColumn<QSize>("Size");  // QSize() for the minimum
    QTest::newRow("minimum size") << QSize();
    QTest::newRow("as opened") << QSize(-1, -1);
    QTest::newRow("low") << QSize(1200, 300);
    QTest::newRow("narrow") << QSize(300, 900);
  }
  void rightPanelPartsNeverOverlap() {
    QFETCH(QSize, Size);
    LoadAndHint();
    if (!Size.isValid() && Size.width() != -1) FWindow->resize(FWindow->minimumSize());
    else if (Size.isValid()) FWindow->resize(Size.expandedTo(FWindow->minimumSize()).boundedTo(Available().size()));
    QApplication::processEvents();
    TfrmMain& w = *FWindow;
    const QWidget* panel = w.PanelRight;
    QVERIFY(w.centralWidget()->rect().contains(panel->geometry()));

    std::vector<TPart> parts;
    auto add = [&](const QWidget* Widget) { parts.push_back({Widget->objectName(), VisibleIn(Widget, panel)}); };
    for (const QWidget* widget : {static_cast<const QWidget*>(w.btnLoad), static_cast<const QWidget*>(w.btnSave),
                                  static_cast<const QWidget*>(w.btnSaveKml), static_cast<const QWidget*>(w.CBGShowChart),
                                  static_cast<const QWidget*>(w.CharLegend), static_cast<const QWidget*>(w.LabelHint),
                                  static_cast<const QWidget*>(w.LabelMSG), static_cast<const QWidget*>(w.MemoLog)})
      add(widget);
    for (size_t i = 0; i < parts.size(); ++i) {
      // A part scrolled out of view has nothing visible, which overlaps nothing.
      if (!parts[i].Bounds.isEmpty()) QVERIFY2(panel->rect().contains(parts[i].Bounds), qPrintable(parts[i].Name));
      for (size_t k = i + 1; k < parts.size(); ++k)
        QVERIFY2(!parts[i].Bounds.intersects(parts[k].Bounds), qPrintable(parts[i].Name + " over " + parts[k].Name));
    }
    // The check boxes stay inside their group, one under the other.
    for (size_t i = 0; i < w.CBGShowChartItems.size(); ++i) {
      const QRect item = w.CBGShowChartItems[i]->geometry();
      QVERIFY(w.CBGShowChart->rect().contains(item));
      if (i > 0) QVERIFY(item.top() >= w.CBGShowChartItems[i - 1]->geometry().bottom());
    }
    // Each part keeps the height it needs: the hint and the message log are always in full view,
    // the check group and the legend are scrolled to.
    QCOMPARE(w.CBGShowChart->height(), 144);
    QCOMPARE(w.CharLegend->height(), 140);
    QVERIFY(w.LabelHint->height() >= w.LabelHint->sizeHint().height());
    QCOMPARE(VisibleIn(w.LabelHint, panel).size(), w.LabelHint->size());
    QCOMPARE(VisibleIn(w.MemoLog, panel).size(), w.MemoLog->size());
    QVERIFY(!VisibleIn(w.CBGShowChart, panel).isEmpty());
    QVERIFY(w.MemoLog->height() > 0 && w.LabelMSG->height() == 14);
    QScrollArea* scroll = w.ScrollChartControls;
    const int hidden = scroll->widget()->height() - scroll->viewport()->height();
    QCOMPARE(scroll->verticalScrollBar()->maximum(), std::max(hidden, 0));
    // The panel's parts are not cut at the right by a scroll bar.
    QVERIFY(w.CBGShowChart->width() <= scroll->viewport()->width());
  }
};

QTEST_MAIN(TestWindowFit)
#include "test_gui_windowfit.moc"
