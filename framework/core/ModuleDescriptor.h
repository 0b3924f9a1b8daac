#pragma once

#include <functional>
#include <string>
#include <utility>

namespace qvinternal {

// One backend type that manager type M can make a working connector for.
template <class M, class C, class D>
class ModuleDescriptor {
public:
    // Makes the connector for (module identifier, backend type), or returns null.
    using Factory = std::function<C*(const std::string&, const std::string&)>;

    ModuleDescriptor(std::string backendType, Factory factory)
        : backendType(std::move(backendType)), factory(std::move(factory))
    {
    }

    std::string backendType;
    Factory factory;
};

}  // namespace qvinternal
