#include "support/QtTestApp.h"
