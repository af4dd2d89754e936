// Shared pieces of the window tests: generated logs on disk, file dialogs answered by the test, and
// the hint a record shows.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <deque>
#include <string>
#include <vector>

#include "app/filedialogs.h"
#include "flightlog/flydisplay.h"
#include "tools/flightgen.h"

// Answers the window's file dialogs from a queue; an empty queue cancels.
class TScriptedDialogs : public TFileDialogRunner {
 public:
  struct TAnswer {
    QString FileName;
    int FilterIndex = 1;
  };

  void Answer(const QString& FileName, int FilterIndex = 1) { Answers.push_back({FileName, FilterIndex}); }

  bool Execute(TFileDialog& Dialog, QWidget* /*Parent*/) override {
    Shown.push_back(Dialog);
    if (Answers.empty()) return false;
    const TAnswer Next = Answers.front();
    Answers.pop_front();
    Dialog.FileName = Next.FileName;
    Dialog.Files = {Next.FileName};
    Dialog.FilterIndex = Next.FilterIndex;
    return true;
  }

  std::deque<TAnswer> Answers;
  std::vector<TFileDialog> Shown;  // each dialog as it was when it was run
};

// The caption a user reads in a menu: Text without the mnemonic marker ("&Load *.r" reads
// "Load *.r"; "&&" is a plain "&").
inline QString Caption(const QString& Text) {
  QString caption;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == QLatin1Char('&') && ++i >= Text.size()) break;
    caption += Text[i];
  }
  return caption;
}

inline void WriteBytes(const QString& FileName, const std::string& Bytes) {
  QFile File(FileName);
  if (!File.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(FileName));
  File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
}

inline QByteArray ReadBytes(const QString& FileName) {
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) return {};
  return File.readAll();
}

// A generated flight of Records records, written to Dir/Name; returns the path.
inline QString WriteFlight(const QDir& Dir, const QString& Name, int32_t Records, uint32_t Seed = 1) {
  TFlightGenOptions Options;
  Options.Records = Records;
  Options.Seed = Seed;
  const QString Path = Dir.filePath(Name);
  WriteBytes(Path, GenerateFlightLog(Options));
  return Path;
}

// The hint text of one record with every series shown, as the chart shows it (C locale).
inline QString HintOf(const TFlyOSDRecord& Record) {
  const double values[] = {ShownAltitude(Record), ShownSpeed(Record),    ShownBatVol(Record),
                           ShownBatCur(Record),   ShownBatVideo(Record), static_cast<double>(ShownTemperature(Record))};
  const char* const titles[] = {"MSL Altitude", "Speed", "SysBatVoltage", "SysBatCur", "SysBatVideo", "Temperature"};
  QString text;
  for (size_t s = 0; s < 6; ++s)
    text += QStringLiteral(" %1=%2\r\n").arg(QLatin1String(titles[s]), QString::number(values[s], 'g', 15));
  return text;
}
