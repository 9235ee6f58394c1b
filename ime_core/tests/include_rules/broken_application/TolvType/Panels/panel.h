#pragma once

#include <QWidget>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Settings/page_neighbour.h"
