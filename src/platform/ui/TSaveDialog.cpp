#include "platform/ui/TSaveDialog.h"
