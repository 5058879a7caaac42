#pragma once
// What the editor needs of the desktop to open and save map documents: the file panels, the
// question about unsaved changes, and the presentation of an error. The views provide it; tests
// use a fake.

#include <filesystem>
#include <optional>
#include <string>

namespace velmo {

class DocumentHost {
public:
    // The answers to the unsaved-changes question, in the order its buttons are offered.
    enum class Choice { save, cancel, discard };

    virtual ~DocumentHost() = default;

    // A modal save panel that proposes the file name `name` and offers only map documents; none
    // when the user does not confirm.
    virtual std::optional<std::filesystem::path> saveLocation(const std::string& name) = 0;
    // A modal open panel that offers only map documents; none when the user does not confirm.
    virtual std::optional<std::filesystem::path> openLocation() = 0;
    // The modal question `text` with the buttons "Save", "Cancel" and "Discard".
    virtual Choice askSave(const std::string& text) = 0;
    // Shows an error the user has to read, modally.
    virtual void presentError(const std::string& message) = 0;
};

} // namespace velmo
