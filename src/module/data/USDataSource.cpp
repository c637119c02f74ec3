#include "module/data/USDataSource.h"
