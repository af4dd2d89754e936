#include "app/flighteventsview.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "app/eventmarks.h"
#include "export/eventtext.h"

namespace {

QString FromUtf8(const std::string& Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }

// The pane asks for the width of a row with this sentence, no wider than the summary beside it
// asks: the chart keeps its room. Longer sentences (the extremes, the battery's warnings) are cut
// at the pane's edge until it is widened; their whole line is the row's tooltip.
const char* const kWidthSample = "Flight mode 12 -> 13";

}  // namespace

void TFlightEventsModel::SetEvents(TFlightEventList Events) {
  beginResetModel();
  FEvents = std::move(Events);
  endResetModel();
}

int TFlightEventsModel::rowCount(const QModelIndex& Parent) const {
  if (Parent.isValid() || !FEvents) return 0;
  return static_cast<int>(FEvents->size());
}

int TFlightEventsModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : ColumnCount; }

QVariant TFlightEventsModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || !FEvents || Index.row() >= static_cast<int>(FEvents->size())) return {};
  const TFlightEvent& event = (*FEvents)[static_cast<size_t>(Index.row())];
  switch (Role) {
    case Qt::DisplayRole:
      switch (Index.column()) {
        case ElapsedColumn: return FromUtf8(ElapsedText(event.ElapsedS));
        case TimeColumn: return FromUtf8(EventTimeText(event.TimeOfDay));
        case EventColumn: return FromUtf8(EventSentence(event));
        default: return {};
      }
    case Qt::TextAlignmentRole:
      // Elapsed times line up on their seconds, as in the readable list.
      if (Index.column() == ElapsedColumn) return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      return {};
    case Qt::DecorationRole:
      if (Index.column() == EventColumn) return EventColor(event.Kind);
      return {};
    case Qt::ToolTipRole: return FromUtf8(EventLine(event));
    case RecordRole: return QVariant::fromValue<qlonglong>(event.Record);
    default: return {};
  }
}

QVariant TFlightEventsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return QAbstractTableModel::headerData(Section, Orientation, Role);
  switch (Section) {
    case ElapsedColumn: return tr("Elapsed");
    case TimeColumn: return tr("Time");
    case EventColumn: return tr("Event");
    default: return {};
  }
}

TFlightEventsView::TFlightEventsView(QWidget* Parent) : QTableView(Parent), FModel(new TFlightEventsModel(this)) {
  setObjectName(QStringLiteral("FlightEvents"));
  setAccessibleName(tr("Flight events"));
  setModel(FModel);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);  // Tab leaves the pane; the arrow keys go from event to event
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setCornerButtonEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->hide();
  // One height for every row: the view never measures a row.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setStretchLastSection(true);
  FitColumns();
  setAccessibleDescription(StateText());

  // A row chosen with the mouse or the arrow keys is selected; a click on the chosen row, or Enter
  // (on the row the focus came to as well), chooses it again. Focus alone chooses nothing, and
  // each of these chooses once (a click on another row selects it and is then a click on it too).
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& Selected) {
    if (!Selected.indexes().isEmpty()) Choose(Selected.indexes().front());
  });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& Index) {
    if (FPressedOnChosen) Choose(Index);
  });
}

void TFlightEventsView::mousePressEvent(QMouseEvent* Event) {
  const QModelIndex pressed = indexAt(Event->position().toPoint());
  FPressedOnChosen = pressed.isValid() && selectionModel()->isRowSelected(pressed.row());
  QTableView::mousePressEvent(Event);
}

void TFlightEventsView::keyPressEvent(QKeyEvent* Event) {
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  if (!enter || !currentIndex().isValid()) return QTableView::keyPressEvent(Event);
  Choose(currentIndex());
  Event->accept();
}

void TFlightEventsView::SetEvents(TFlightEventList Events) {
  FModel->SetEvents(std::move(Events));
  FitColumns();
  setAccessibleDescription(StateText());
  scrollToTop();
  viewport()->update();
}

void TFlightEventsView::ChooseRow(int Row) {
  const QModelIndex index = FModel->index(Row, TFlightEventsModel::EventColumn);
  if (!index.isValid()) return;
  // The selected row again: setCurrentIndex selects nothing anew, so nothing would choose it.
  const bool selected = selectionModel()->isRowSelected(Row);
  setCurrentIndex(index);
  scrollTo(index);
  if (selected) Choose(index);
}

void TFlightEventsView::Choose(const QModelIndex& Index) {
  if (!Index.isValid()) return;
  emit EventChosen(Index.data(TFlightEventsModel::RecordRole).toLongLong());
}

QString TFlightEventsView::StateText() const {
  const TFlightEventList& events = FModel->Events();
  if (!events) return tr("No flight loaded");
  if (events->empty()) return tr("No events");
  return events->size() == 1 ? tr("1 event") : tr("%1 events").arg(events->size());
}

void TFlightEventsView::FitColumns() {
  const QFontMetrics metrics(font());
  // The item's text margins on both sides and a little air.
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
  int64_t longest = 0;
  if (const TFlightEventList& events = FModel->Events())
    for (const TFlightEvent& event : *events) longest = std::max(longest, event.ElapsedS);
  QHeaderView* header = horizontalHeader();
  const int elapsed = metrics.horizontalAdvance(FromUtf8(ElapsedText(longest))) + margins;
  const int time = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + margins;
  header->resizeSection(TFlightEventsModel::ElapsedColumn,
                        std::max(elapsed, header->sectionSizeHint(TFlightEventsModel::ElapsedColumn)));
  header->resizeSection(TFlightEventsModel::TimeColumn, std::max(time, header->sectionSizeHint(TFlightEventsModel::TimeColumn)));
  const int swatch = std::max(6, metrics.ascent() * 2 / 3);
  setIconSize(QSize(swatch, swatch));
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
}

QSize TFlightEventsView::sizeHint() const {
  const QSize hint = QTableView::sizeHint();
  const QFontMetrics metrics(font());
  const QHeaderView* header = horizontalHeader();
  const int sentence = metrics.horizontalAdvance(QString::fromUtf8(kWidthSample)) + iconSize().width() + 16;
  const int width = header->sectionSize(TFlightEventsModel::ElapsedColumn) + header->sectionSize(TFlightEventsModel::TimeColumn) +
                    sentence + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return {width, hint.height()};
}

QSize TFlightEventsView::minimumSizeHint() const {
  const QSize hint = QTableView::minimumSizeHint();
  const int rows = kMinimumRows * verticalHeader()->defaultSectionSize();
  return {hint.width(), std::max(hint.height(), horizontalHeader()->sizeHint().height() + rows + 2 * frameWidth())};
}

void TFlightEventsView::paintEvent(QPaintEvent* Event) {
  QTableView::paintEvent(Event);
  if (FModel->rowCount() > 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, StateText());
}

void TFlightEventsView::changeEvent(QEvent* Event) {
  QTableView::changeEvent(Event);
  // The columns were measured in the old font or style.
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) FitColumns();
}
