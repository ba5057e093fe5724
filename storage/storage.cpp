// The Storage component; its codec lives in cfb/.
#include "storage.h"
