// The workbook model in one include: styles, sheets and the workbook component.
#pragma once

#include "tabulon/model/sheets.h"
#include "tabulon/model/workbook.h"
#include "tabulon/styles/styles.h"
