#include "net/StartRequests.h"

namespace {
SStartRequests requests;
}

SStartRequests& GetStartRequests()
{
    return requests;
}

void ResetStartRequests()
{
    requests = SStartRequests{};
}
