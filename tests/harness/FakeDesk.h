#pragma once
// A desktop for the editor's documents that answers from its fields and records what it was asked.

#include "editor/DocumentHost.h"

#include <string>
#include <vector>

namespace velmo::test {

struct FakeDesk : DocumentHost {
    std::optional<std::filesystem::path> saveAt;
    std::optional<std::filesystem::path> openAt;
    Choice answer = Choice::cancel;
    std::vector<std::string> proposed, questions, errors;

    std::optional<std::filesystem::path> saveLocation(const std::string& name,
                                                      const std::optional<std::filesystem::path>&) override {
        proposed.push_back(name);
        return saveAt;
    }
    std::optional<std::filesystem::path> openLocation(const std::optional<std::filesystem::path>&) override {
        return openAt;
    }
    Choice askSave(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    void presentError(const std::string& message) override { errors.push_back(message); }
};

} // namespace velmo::test
