// A shared library opened at run time instead of linked: its dependencies then neither load
// before main nor join the global symbol scope that every later library is searched against.
// Opened once per object and never closed, since its functions may be called until exit.
#pragma once
#include <type_traits>

namespace plat {

class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char* file);
    bool loaded() const { return handle_ != nullptr; }
    // Points `fn` at the named function; false (and `fn` null) when the library or the
    // function is missing.
    template <class F>
    bool bind(F& fn, const char* name) const {
        static_assert(std::is_pointer_v<F>, "bind a function pointer");
        fn = reinterpret_cast<F>(symbol(name));
        return fn != nullptr;
    }

private:
    void* symbol(const char* name) const;
    void* handle_ = nullptr;
};

}  // namespace plat
