// KVTIMER: our own minimal library of the "Timer" class, which the environment creates
// at start-up as service 18. Ticks come from a thread timer of the starting thread's
// message loop and are fired as event 0.
#include <windows.h>
#include <map>
#include "kv/KvFactory.h"
#include "kv/KvLock.h"
#include "kv/Timer.h"

namespace {
class TimerImpl;

// Thread timers call back with their id only: this map finds the component again.
CRITICAL_SECTION* RunningLock() {
    static CRITICAL_SECTION* lock = KvLock::Create();
    return lock;
}
std::map<UINT_PTR, TimerImpl*>& Running() {
    static std::map<UINT_PTR, TimerImpl*> running;
    return running;
}

class TimerImpl : public Timer {
public:
    ~TimerImpl() override { Stop(); }

    KvStatus SetInterval(uint32_t milliseconds) override {
        if (milliseconds == 0) return KvFail;
        interval_ = milliseconds;
        if (id_) { Stop(); return Start(); }
        return KvOk;
    }
    KvStatus GetInterval(uint32_t* out) override { *out = interval_; return KvOk; }
    KvStatus Start() override {
        if (id_) return KvOk;
        id_ = SetTimer(nullptr, 0, interval_, &TimerImpl::Tick);
        if (!id_) return KvFail;
        KvLockGuard guard(RunningLock());
        Running()[id_] = this;
        return KvOk;
    }
    KvStatus Stop() override {
        if (!id_) return KvOk;
        KillTimer(nullptr, id_);
        KvLockGuard guard(RunningLock());
        Running().erase(id_);
        id_ = 0;
        return KvOk;
    }
    KvStatus IsRunning(int16_t* out) override { *out = id_ ? 1 : 0; return KvOk; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        TimerImpl* timer = nullptr;
        {
            KvLockGuard guard(RunningLock());
            auto it = Running().find(id);
            if (it != Running().end()) timer = it->second;
        }
        if (timer) timer->FireEvent(0, nullptr);
    }

    uint32_t interval_ = 1000;
    UINT_PTR id_ = 0;
};

KvSimpleFactory<TimerImpl> timerFactory("Timer");
}

// One class: any name gives its factory.
KV_EXPORT KvFactory* GetDllFactory(const char*) { return &timerFactory; }
