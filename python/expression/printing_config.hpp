#pragma once
// The process-wide printing settings that init_printing records.  Only
// `use_latex` is read (by _repr_latex_); the other two are recorded only.

#include <shared_mutex>

namespace zentrope::py {

enum class LatexMode { MathJax, Png, Svg };

struct PrintingConfig {
    bool use_latex = true;
    bool unicode = true;
    LatexMode latex_mode = LatexMode::MathJax;
};

// The settings behind their reader-writer lock; constant-initialised, so
// they exist from load time.
struct SharedPrintingConfig {
    std::shared_mutex lock;
    PrintingConfig config;
};

extern SharedPrintingConfig printing_config;

}  // namespace zentrope::py
