// The busy retry around outgoing OLE calls: a server that answers RPC_E_CALL_REJECTED is
// asked again after a short wait in which one window message of the thread is
// dispatched. The tries are bounded, so a server that stays busy cannot hang the thread;
// the last answer is then the call's result.
#pragma once
#include <windows.h>

namespace ole {

constexpr int kMaxRejectedRetries = 50;
constexpr DWORD kRejectedWaitMs = 20;

// Waits a little and dispatches one waiting message of the calling thread.
void WaitWhileRejected();

template <class Call>
HRESULT RetryWhileRejected(Call call) {
    HRESULT hr = call();
    for (int retry = 0; hr == RPC_E_CALL_REJECTED && retry < kMaxRejectedRetries; ++retry) {
        WaitWhileRejected();
        hr = call();
    }
    return hr;
}

}  // namespace ole
