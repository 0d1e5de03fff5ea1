#pragma once
// The process-wide pointer through which this shell reaches a service that another subsystem
// owns: the owner registers its implementation, and until it does the least stand-in answers.

#include <atomic>

template <class Interface, class StandIn>
class KTServicePointer {
public:
    static Interface& Get()
    {
        Interface* current = s_current.load();
        return current ? *current : StandInInstance();
    }
    // nullptr puts the stand-in back.
    static void Set(Interface* service) { s_current.store(service); }

private:
    static Interface& StandInInstance()
    {
        static StandIn standIn;
        return standIn;
    }
    static inline std::atomic<Interface*> s_current{nullptr};
};
