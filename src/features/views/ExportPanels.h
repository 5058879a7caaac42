#pragma once
// The desktop side of the surface exports: a PNG save panel and the error alert.

#include "features/SurfaceExport.h"

class QWidget;

namespace velmo {

class ExportPanels : public ExportHost {
public:
    explicit ExportPanels(QWidget* parent) : parent_(parent) {}
    std::optional<std::filesystem::path> pngLocation(const std::string& name) override;
    void presentError(const std::string& message) override;

private:
    QWidget* parent_;
};

} // namespace velmo
