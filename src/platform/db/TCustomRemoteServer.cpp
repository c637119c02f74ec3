#include "platform/db/TCustomRemoteServer.h"
