/*
 * Draws fits as SVG text, with level on a linear axis against frequency on a log one.
 * splogram_body gathers the quantities to show into a list of entries, takes the dB range from
 * their levels, writes grid and axes, and hands each entry to curve, which maps the points through
 * Frame and adds a legend row. It all goes into one Text in call order, so later curves lie over
 * earlier ones. The body leaves the enclosing svg element to its caller, which lets the one-plot
 * and the two-ear documents share it. The session and client entry points first convert their fits
 * with real_ear_spl_fit.
 */
#include "splogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fixed_text.h"
#include "output.h"

namespace kelvra_client {
namespace {

constexpr double kWidth = 840, kHeight = 560;
// The margins leave a plot area of 530 by 450 (840 - 70 - 240 by 560 - 50 - 60). The wide right
// margin holds the legend, which curve places 20 to the right of the plot.
constexpr double kLeft = 70, kRight = 240, kTop = 50, kBottom = 60;
constexpr double kFmin = 250, kFmax = 8000;

// Maps frequency and level to SVG coordinates inside the margins. Both methods divide by a range,
// so hi must stay above lo.
struct Frame {
    double lo, hi;  // dB range of the plot
    // Equal ratios of frequency get equal widths: 250 to 8000 Hz is five octaves, so each takes
    // 106 of the 530 units, and 1000 Hz falls at 70 + 2 * 106 = 282.
    double x(double f) const {
        return kLeft + (std::log10(f) - std::log10(kFmin)) /
                           (std::log10(kFmax) - std::log10(kFmin)) * (kWidth - kLeft - kRight);
    }
    // SVG's y grows downwards, so the level is measured from hi. With a range of 0 to 140 dB, 70
    // dB falls at 50 + 0.5 * 450 = 275.
    double y(double db) const { return kTop + (hi - db) / (hi - lo) * (kHeight - kTop - kBottom); }
};

// The colours and title of one SPLogram.
struct Look {
    const char* title;         // before the client's id
    const char* title_colour;  // "" for black
    const char* threshold_colour;
    const char* threshold_marker;
    // Must hold at least one colour, since splogram_body takes the signal's index modulo the size.
    std::vector<const char*> target_colours;  // by signal, repeating
};

struct Style {
    const char* colour;
    // An SVG stroke-dasharray value, or "" for a solid line; curve tests its first character, so
    // it must not be null.
    const char* dash;
    const char* marker;  // "", "circle", "cross", "diamond"
    bool line = true;    // false: markers only (measured points)
};

// An SVG text being written: each piece appended to one string (an
// ostringstream costs a sentry and virtual calls per piece). A number that is
// not a coordinate is written as an ostream writes it, "%g".
class Text {
  public:
    Text& operator<<(const std::string& t) {
        text_ += t;
        return *this;
    }
    Text& operator<<(const char* t) {
        text_ += t;
        return *this;
    }
    Text& operator<<(int v) {
        text_ += std::to_string(v);
        return *this;
    }
    Text& operator<<(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        text_ += buf;
        return *this;
    }
    // Moves the text out, so it is the last call on a Text.
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

// Makes text fit for element content and for attribute values in double quotes, the only quotes
// the attributes here use; an apostrophe therefore passes unchanged. Bytes of multi-byte UTF-8
// characters also pass as they are.
std::string escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string num(double v) { return fixed2(v); }

// Draws one marker centred on (x, y), in SVG coordinates. A style with an empty or unknown marker
// name matches no branch and draws nothing, so curve can call this for every point without
// checking.
void marker(Text& out, const Style& st, double x, double y) {
    if (std::strcmp(st.marker, "circle") == 0) {
        out << "<circle cx=\"" << num(x) << "\" cy=\"" << num(y)
            << "\" r=\"5\" fill=\"white\" stroke=\"" << st.colour << "\" stroke-width=\"2\"/>\n";
    } else if (std::strcmp(st.marker, "cross") == 0) {
        out << "<path d=\"M" << num(x - 5) << " " << num(y - 5) << " L" << num(x + 5) << " "
            << num(y + 5) << " M" << num(x - 5) << " " << num(y + 5) << " L" << num(x + 5) << " "
            << num(y - 5) << "\" stroke=\"" << st.colour << "\" stroke-width=\"2\"/>\n";
    } else if (std::strcmp(st.marker, "diamond") == 0) {
        out << "<path d=\"M" << num(x) << " " << num(y - 6) << " L" << num(x + 6) << " " << num(y)
            << " L" << num(x) << " " << num(y + 6) << " L" << num(x - 6) << " " << num(y)
            << " Z\" fill=\"" << st.colour << "\" stroke=\"" << st.colour << "\"/>\n";
    }
}

// Writes one quantity and its legend entry. Points outside the frequency axis or with a non-finite
// level are dropped, and the line joins the neighbours that remain. When no point is left, neither
// the curve nor a legend entry is written.
void curve(Text& out, const Frame& fr, const Quantity& q, const std::string& name,
           const std::string& label, const Style& st, int legend_row) {
    std::string d;
    std::vector<std::pair<double, double>> points;
    for (const auto& e : q.levels) {
        if (e.frequency < kFmin || e.frequency > kFmax || !std::isfinite(e.level)) continue;
        // A level beyond the dB range is drawn at the edge of the plot instead of over the title
        // or the axis labels.
        const double y = std::clamp(e.level, fr.lo, fr.hi);
        points.emplace_back(fr.x(e.frequency), fr.y(y));
    }
    if (points.empty()) return;
    // Builds the path data: M moves to the first point and L draws a line to each later one. A
    // single point gives a path with no visible line, only its marker if the style has one.
    for (std::size_t i = 0; i < points.size(); ++i)
        d += (i == 0 ? "M" : " L") + num(points[i].first) + " " + num(points[i].second);
    // Legend rows are 24 apart, the first at y = 60; row 2 stands at 60 + 48 = 108, with x
    // starting at 840 - 240 + 20 = 620.
    const double lx = kWidth - kRight + 20, ly = kTop + 10 + legend_row * 24;
    if (!st.line) {
        // Measured points: markers beside the targets, no line.
        out << "<g class=\"points\" data-quantity=\"" << escape(name) << "\" data-label=\""
            << escape(label) << "\">\n";
        for (const auto& p : points) marker(out, st, p.first, p.second);
        out << "</g>\n<g class=\"legend-entry\">";
        marker(out, st, lx + 15, ly);
        out << "<text x=\"" << num(lx + 38) << "\" y=\"" << num(ly + 4) << "\" font-size=\"12\">"
            << escape(label) << "</text></g>\n";
        return;
    }
    out << "<path class=\"curve\" data-quantity=\"" << escape(name) << "\" data-label=\""
        << escape(label) << "\" d=\"" << d << "\" fill=\"none\" stroke=\"" << st.colour
        << "\" stroke-width=\"2\""
        << (st.dash[0] ? std::string(" stroke-dasharray=\"") + st.dash + "\"" : "") << "/>\n";
    // Markers follow the path so that they lie on top of it; a circle's white fill then hides the
    // line beneath.
    for (const auto& p : points) marker(out, st, p.first, p.second);
    out << "<g class=\"legend-entry\"><line x1=\"" << num(lx) << "\" y1=\"" << num(ly) << "\" x2=\""
        << num(lx + 30) << "\" y2=\"" << num(ly) << "\" stroke=\"" << st.colour
        << "\" stroke-width=\"2\""
        << (st.dash[0] ? std::string(" stroke-dasharray=\"") + st.dash + "\"" : "")
        << "/><text x=\"" << num(lx + 38) << "\" y=\"" << num(ly + 4) << "\" font-size=\"12\">"
        << escape(label) << "</text></g>\n";
}

const Look& default_look() {
    static const Look look{"SPLogram: ",
                           "",
                           "#c0392b",
                           "circle",
                           {"#2e86c1", "#17a589", "#d68910", "#5d6d7e", "#a04000"}};
    return look;
}

// Everything of one SPLogram inside its <svg> element.
void splogram_body(Text& out, const Fit& fit, const Look& look) {
    // One curve to draw. q is borrowed from the fit or from the local list of measured responses,
    // so both must stay in place until the curves are written.
    struct Entry {
        const Quantity* q;
        std::string name, label;
        Style style;
    };
    std::vector<Entry> entries;
    const SignalFit* ref = reference_signal(fit);
    if (const Quantity* q = find_quantity(fit.assessment, "threshold"))
        entries.push_back(
            {q, "threshold", "Threshold", {look.threshold_colour, "", look.threshold_marker}});
    if (const Quantity* q = find_quantity(fit.assessment, "ucl_spl"))
        entries.push_back({q, "ucl", "UCL", {"#7d3c98", "", "cross"}});
    const auto& colours = look.target_colours;
    // Colours go by the signal's index, not by the number of curves added so far. A signal without
    // targets therefore shifts no other colour, and the measured points below find the same one.
    // With five colours, the sixth signal takes the first again.
    for (std::size_t i = 0; i < fit.signals.size(); ++i) {
        if (const Quantity* q = find_quantity(fit.signals[i].quantities, "targets"))
            entries.push_back({q,
                               "targets",
                               "Targets, " + fit.signals[i].label,
                               {colours[i % colours.size()], "", ""}});
    }
    // Measured responses at target + deviation, in the colour of their targets.
    std::vector<Quantity> measured;
    // The entries keep pointers to elements of this vector. Reserving room for one per signal
    // prevents a reallocation that would leave those pointers dangling.
    measured.reserve(fit.signals.size());
    for (std::size_t i = 0; i < fit.signals.size(); ++i) {
        const Quantity* t = find_quantity(fit.signals[i].quantities, "targets");
        const Quantity* d = find_quantity(fit.signals[i].quantities, "deviation");
        if (t == nullptr || d == nullptr) continue;
        Quantity m{"measured", t->unit, {}};
        for (const auto& e : d->levels) {
            for (const auto& target : t->levels) {
                // The deviation is added only where the target has exactly the same frequency: a
                // target of 65 at 1000 Hz with a deviation of -3 is drawn at 62. A deviation
                // without a target there is left out.
                if (target.frequency == e.frequency)
                    m.levels.push_back({e.frequency, target.level + e.level});
            }
        }
        measured.push_back(std::move(m));
        entries.push_back({&measured.back(),
                           "measured",
                           "Measured, " + fit.signals[i].label,
                           {colours[i % colours.size()], "", "diamond", false}});
    }
    if (ref != nullptr) {
        if (const Quantity* q = find_quantity(ref->quantities, "bolt"))
            entries.push_back({q, "bolt", "BOLT", {"#000000", "8 4", ""}});
    }
    // The unaided speech spectrum: average speech when fitted, else the first speech signal.
    const SignalFit* speech = nullptr;
    // An exact "average speech" replaces an earlier match, while the looser search fills only an
    // empty choice. For "soft speech", "average speech", "loud speech" the first is taken, then
    // replaced by the second, and the third changes nothing.
    for (const SignalFit& s : fit.signals) {
        if (s.label == "average speech") speech = &s;
        if (speech == nullptr && s.label.find("speech") != std::string::npos) speech = &s;
    }
    if (speech != nullptr) {
        if (const Quantity* q = find_quantity(speech->quantities, "signal_real_ear"))
            entries.push_back(
                {q, "unaided_speech", "Unaided " + speech->label, {"#909497", "3 3", ""}});
    }

    // The range starts at 0 to 140 dB and is only widened, in whole tens: a level of 143 raises hi
    // to 150, and -12 lowers lo to -20. Hence hi - lo is at least 140 and Frame::y cannot divide
    // by zero.
    Frame fr{0, 140};
    for (const Entry& e : entries) {
        for (const auto& el : e.q->levels) {
            if (!std::isfinite(el.level)) continue;
            fr.lo = std::min(fr.lo, std::floor(el.level / 10) * 10);
            fr.hi = std::max(fr.hi, std::ceil(el.level / 10) * 10);
        }
    }
    // Limits the range to -40 to 180 dB so that one extreme level cannot squash the rest of the
    // plot; curve clamps what lies beyond.
    fr.lo = std::max(fr.lo, -40.0);
    fr.hi = std::min(fr.hi, 180.0);

    out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << num(kLeft) << "\" y=\"28\" font-size=\"16\" font-weight=\"bold\""
        << (look.title_colour[0] ? std::string(" fill=\"") + look.title_colour + "\"" : "") << ">"
        << escape(look.title) << escape(fit.id) << "</text>\n";
    // Grid and axes.
    out << "<g class=\"grid\" stroke=\"#d5d8dc\" stroke-width=\"1\">\n";
    static const int kTicks[] = {250, 500, 1000, 2000, 4000, 8000};
    for (int f : kTicks)
        out << "<line x1=\"" << num(fr.x(f)) << "\" y1=\"" << num(kTop) << "\" x2=\""
            << num(fr.x(f)) << "\" y2=\"" << num(kHeight - kBottom) << "\"/>\n";
    // Both ends are whole tens, which a double holds exactly, so adding 10 lands on hi and the top
    // line is drawn.
    for (double db = fr.lo; db <= fr.hi; db += 10)
        out << "<line x1=\"" << num(kLeft) << "\" y1=\"" << num(fr.y(db)) << "\" x2=\""
            << num(kWidth - kRight) << "\" y2=\"" << num(fr.y(db)) << "\"/>\n";
    out << "</g>\n<g class=\"axes\" font-size=\"12\">\n";
    out << "<rect x=\"" << num(kLeft) << "\" y=\"" << num(kTop) << "\" width=\""
        << num(kWidth - kLeft - kRight) << "\" height=\"" << num(kHeight - kTop - kBottom)
        << "\" fill=\"none\" stroke=\"black\"/>\n";
    for (int f : kTicks)
        out << "<text class=\"x-tick\" x=\"" << num(fr.x(f)) << "\" y=\""
            << num(kHeight - kBottom + 18) << "\" text-anchor=\"middle\">" << f << "</text>\n";
    // Labels stand at every second grid line, counted from lo: 0, 20, 40 for a range from 0, but
    // -10, 10, 30 for one from -10.
    for (double db = fr.lo; db <= fr.hi; db += 20)
        out << "<text class=\"y-tick\" x=\"" << num(kLeft - 8) << "\" y=\"" << num(fr.y(db) + 4)
            << "\" text-anchor=\"end\">" << db << "</text>\n";
    out << "<text x=\"" << num((kLeft + kWidth - kRight) / 2) << "\" y=\"" << num(kHeight - 18)
        << "\" text-anchor=\"middle\" font-size=\"13\">Frequency (Hz)</text>\n"
        << "<text transform=\"translate(22 " << num((kTop + kHeight - kBottom) / 2)
        << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">Ear-canal level (dB "
           "SPL)</text>\n"
        << "</g>\n<g class=\"curves\">\n";
    int row = 0;
    // The position in the list sets both the legend row and the drawing order, so the order in
    // which entries were added above matters.
    for (const Entry& e : entries) curve(out, fr, *e.q, e.name, e.label, e.style, row++);
    out << "</g>\n";
}

// The opening of a standalone SVG document of that width.
void svg_open(Text& out, double width, const char* attributes = "") {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
        << kHeight << "\" viewBox=\"0 0 " << width << " " << kHeight
        << "\" font-family=\"sans-serif\"" << attributes << ">\n";
}

}  // namespace

std::string splogram_svg(const Fit& fit) {
    Text out;
    svg_open(out, kWidth);
    splogram_body(out, fit, default_look());
    out << "</svg>\n";
    return out.take();
}

// Each ear is a nested svg with its own viewBox, so splogram_body draws every panel in the same
// coordinates as a single plot. Two ears give a document 1680 wide with the second panel at x =
// 840. The fit pointers are dereferenced and must not be null; an empty list gives a document of
// width 0 with no panels.
std::string ears_splogram_svg(const std::vector<std::pair<Ear, const Fit*>>& ears) {
    // Clinical colours: the right ear red with circles, the left blue with crosses.
    static const Look right{"Right ear: ",
                            "#c0392b",
                            "#c0392b",
                            "circle",
                            {"#f1948a", "#e8603c", "#7b241c", "#d98880", "#a93226"}};
    static const Look left{"Left ear: ",
                           "#1f5fbf",
                           "#1f5fbf",
                           "cross",
                           {"#9cc9f0", "#2aa0d8", "#17365d", "#85a9d9", "#2e4f8f"}};
    Text out;
    svg_open(out, kWidth * static_cast<double>(ears.size()), " class=\"ears\"");
    for (std::size_t i = 0; i < ears.size(); ++i) {
        out << "<svg class=\"ear\" data-ear=\"" << ear_word(ears[i].first) << "\" x=\""
            << kWidth * static_cast<double>(i) << "\" y=\"0\" width=\"" << kWidth << "\" height=\""
            << kHeight << "\" viewBox=\"0 0 " << kWidth << " " << kHeight << "\">\n";
        splogram_body(out, *ears[i].second, ears[i].first == Ear::RIGHT ? right : left);
        out << "</svg>\n";
    }
    out << "</svg>\n";
    return out.take();
}

std::string session_splogram_svg(const Session& session, const SessionFit& fit) {
    std::vector<Fit> spl;
    // The list of ears points into spl, so its storage must not move while fits are added; spl
    // also has to outlive the drawing call below.
    spl.reserve(fit.ears.size());
    std::vector<std::pair<Ear, const Fit*>> ears;
    for (const EarFit& f : fit.ears) {
        // The result of session.ear is dereferenced unchecked, so the session must hold every ear
        // that the fit has. Panels follow the order of fit.ears.
        spl.push_back(real_ear_spl_fit(*session.ear(f.ear), f.fit));
        ears.emplace_back(f.ear, &spl.back());
    }
    return ears_splogram_svg(ears);
}

std::string client_splogram_svg(const Client& client, const Fit& fit) {
    return splogram_svg(real_ear_spl_fit(client, fit));
}

}  // namespace kelvra_client
