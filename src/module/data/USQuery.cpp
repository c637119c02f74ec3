#include "module/data/USQuery.h"
