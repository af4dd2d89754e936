// The workbook model in one include: styles, sheets and the workbook component.
#pragma once

#include "tabulon/sheets.h"
#include "tabulon/styles.h"
#include "tabulon/workbook.h"
