#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace qb::platform::test {

// A fresh folder removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-platform-XXXXXX").string();
        _path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Points the data-protection service at another folder, standing for another OS user, until destroyed.
class ProtectionFolder {
public:
    explicit ProtectionFolder(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("QUILLBROOK_PROTECTION_DIR")) _previous = old;
        use(folder);
    }
    ~ProtectionFolder() {
        if (_previous)
            ::setenv("QUILLBROOK_PROTECTION_DIR", _previous->c_str(), 1);
        else
            ::unsetenv("QUILLBROOK_PROTECTION_DIR");
    }
    ProtectionFolder(const ProtectionFolder&) = delete;
    ProtectionFolder& operator=(const ProtectionFolder&) = delete;
    void use(const std::filesystem::path& folder) { ::setenv("QUILLBROOK_PROTECTION_DIR", folder.c_str(), 1); }

private:
    std::optional<std::string> _previous;
};

}  // namespace qb::platform::test
