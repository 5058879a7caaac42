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

    // Both file panels start in `folder`, the open document's own folder; with none (a document
    // without a file) they start in the user's home.

    // A modal save panel that proposes the file name `name` in `folder` and offers only map
    // documents; none when the user does not confirm.
    virtual std::optional<std::filesystem::path>
    saveLocation(const std::string& name, const std::optional<std::filesystem::path>& folder) = 0;
    // A modal open panel that offers only map documents; none when the user does not confirm.
    virtual std::optional<std::filesystem::path>
    openLocation(const std::optional<std::filesystem::path>& folder) = 0;
    // The modal question `text` with the buttons "Save", "Cancel" and "Discard".
    virtual Choice askSave(const std::string& text) = 0;
    // Shows an error the user has to read, modally.
    virtual void presentError(const std::string& message) = 0;
};

} // namespace velmo
