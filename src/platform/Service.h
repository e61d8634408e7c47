#pragma once
// How the program reaches an operating-system service. Every service works the same way:
//
//  - an interface class in its own header, src/platform/<Service>.h, which also declares
//        static <Service>& system();
//    the back end of the platform being built (defined under linux/; do-nothing and recording
//    back ends for tests and for desktops that lack the service live under dummy/);
//  - callers take the service in use from one place:
//        Service<Launcher>::get().start(program, args, folder);
//  - a test installs a replacement for as long as an override object lives; the previous
//    one (usually the platform's) comes back when it ends, also when overrides are nested:
//        DummyLauncher launcher;
//        Service<Launcher>::Override use(launcher);
//
// Back ends that are made once per object (the tray icon) are the exception: their header
// declares a factory, e.g. makeSystemTray(), and the object takes a replacement through its
// constructor.
//
// Services are used from the main thread only; an override is not meant to be installed while
// other threads use the service.

#include <utility>

template <class S>
class Service {
public:
    static S& get() { return current_ ? *current_ : S::system(); }

    class Override {
    public:
        explicit Override(S& replacement) : previous_(std::exchange(current_, &replacement)) {}
        ~Override() { current_ = previous_; }
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        S* previous_;
    };

private:
    static inline S* current_ = nullptr;
};
