#include "version.h"

const char* HbctlVersion()
{
    return "1.0.83";
}
