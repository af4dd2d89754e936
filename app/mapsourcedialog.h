// "Map source...": asks for the tile server's URL template in an input dialog that starts from
// Current. A template that cannot be used brings the dialog back with what was typed and a
// sentence saying what is wrong, until a usable one is given or the dialog is cancelled.
#pragma once

#include <QString>
#include <optional>

class QWidget;

// The usable template given (spaces around it dropped); nothing when cancelled.
std::optional<QString> AskMapSource(QWidget* Parent, const QString& Current);
