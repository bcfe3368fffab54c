/*
 * Turns the list of runs into figures, then into a CSV file, an HTML page with inline SVG charts
 * and a text summary. Select picks the runs of a range of missions and Figures reduces them to
 * counts, means and percentiles; FiguresPerMission and FiguresPerGroup call the two for each
 * mission and group. Tables, charts and the verdict on difficulty work from those figures, while
 * the CSV and the list of problems read the runs directly. The functions share no mutable state,
 * and WriteBalanceReport is the one that touches the disk.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/PrefKeys.h"
#include "platform/base/Printable.h"

namespace dm {

namespace {

// Missions count from 1, so the groups are 1-3, 4-6 and so on. The same size sets the colours in
// BarsOf.
constexpr int kMissions = PrefKeys::MissionCount, kGroupSize = 3;

std::string Fixed(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

std::string Percent(double share) {
    return Fixed(share * 100, 0) + "%";
}

// Linear between the nearest ranks; 0 for no values.
double Percentile(std::vector<double> v, double p) {
    // The list is a copy, so sorting it leaves the caller's order alone. Returning early also
    // keeps size() - 1 from wrapping below zero.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // A fractional position in the sorted list. For 10, 20, 30, 40, 50 and p = 0.1 it is 0.4,
    // which gives 10 + 0.4 * 10 = 14; for p = 0.9 it is 3.6, which gives 46.
    const double at = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<size_t>(at);
    // Clamped for a single value or p = 1, where there is no next rank.
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// Sums in one pass and divides at the end. Crashed runs count in the totals but not in the means,
// and times are kept for won runs alone.
BalanceFigures Figures(std::string name, const std::vector<const BalanceRun*>& runs) {
    BalanceFigures f;
    f.name = std::move(name);
    std::vector<double> times;
    int played = 0;
    for (const BalanceRun* r : runs) {
        ++f.runs;
        switch (r->result) {
            case BalanceRun::Result::Won:
                ++f.wins;
                times.push_back(r->seconds);
                break;
            case BalanceRun::Result::Lost:
                ++f.losses;
                break;
            case BalanceRun::Result::Unfinished:
                ++f.unfinished;
                break;
            case BalanceRun::Result::Crashed:
                ++f.crashed;
                // Goes on to the next run, past the sums below, since a crashed run has no figures
                // to average. A break would merely leave the switch and count it as played.
                continue;
        }
        ++played;
        f.coins += r->coins;
        f.cash += r->cash;
        f.kills += r->kills;
        f.health += r->health;
    }
    // When every run crashed, or there are none, the sums stay as they are and nothing is divided
    // by zero.
    if (played) {
        f.coins /= played;
        f.cash /= played;
        f.kills /= played;
        f.health /= played;
    }
    // Crashed and unfinished runs stay in the divisor: of 10 runs with 6 won and 2 crashed, the
    // win rate is 0.6, while the means are taken over 8.
    f.winRate = f.runs ? static_cast<double>(f.wins) / f.runs : 0;
    // Without a win these are all 0, which is no real time, so code that shows them checks wins
    // first.
    f.timeLow = Percentile(times, 0.1);
    f.timeMedian = Percentile(times, 0.5);
    f.timeHigh = Percentile(times, 0.9);
    return f;
}

// PrintableText runs first, then the characters with a meaning in markup are replaced one at a
// time, so the "&" of an entity just added is not escaped again. The result suits element text and
// double-quoted attributes; single quotes pass through.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : PrintableText(s)) {
        switch (c) {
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
                out += c;
        }
    }
    return out;
}

// ---- plots ------------------------------------------------------------------------------------

struct Bar {
    std::string label;
    double value = 0;
    // NaN stands for no whisker, because 0 could be a real bound. BarChart draws one when both
    // ends are set.
    double low = std::nan(""), high = std::nan("");  // a whisker, when known
    int group = 0;                                   // colours the bar
};

// A round step for about five ticks up to max.
double TickStep(double max) {
    // Splits the range in five and rounds that up to 1, 2, 5 or 10 times a power of ten. A max of
    // 140 gives raw 28 and magnitude 10, so the step is 50; a max of 37 gives 7.4 and a step of
    // 10. The max must be above 0 for the logarithm.
    const double raw = max / 5, magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * magnitude) return m * magnitude;
    return 10 * magnitude;
}

// Builds one SVG picture as text. A positive fixedMax sets the top of the scale; otherwise it is
// worked out from the tallest bar or whisker.
std::string BarChart(const std::string& title, const std::string& unit, const std::string& across,
                     const std::vector<Bar>& bars, double fixedMax = 0) {
    // Indexed by the bar's group modulo the number of colours, so a seventh group would take the
    // first colour again.
    static const char* kColours[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759", "#76b7b2", "#b07aa1"};
    const int w = 640, h = 260, left = 56, right = 12, top = 28, bottom = 40;
    const double plotW = w - left - right, plotH = h - top - bottom;
    double max = fixedMax;
    if (max <= 0) {
        for (const Bar& b : bars)
            max = std::max({max, b.value, std::isnan(b.high) ? 0.0 : b.high});
        // Rounds the top up to a whole number of steps: 37 with a step of 10 becomes 40. With no
        // bars, or all of them at zero, it is 1, so the division in y has a usable divisor.
        max = max > 0 ? std::ceil(max / TickStep(max)) * TickStep(max) : 1;
    }
    // SVG's y grows downwards, so the value is turned over. With a plot height of 192 below a top
    // margin of 28, zero lands at 220, the maximum at 28 and half of it at 124. Clamping keeps
    // values beyond the scale inside the plot.
    auto y = [&](double v) { return top + plotH * (1 - std::clamp(v / max, 0.0, 1.0)); };
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                    "\" height=\"" + std::to_string(h) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += "<text x=\"" + std::to_string(left) + "\" y=\"16\" font-size=\"13\" font-weight=\"bold\">" +
         Escape(title) + "</text>\n";
    // Taken again because max may have been rounded up since.
    const double step = TickStep(max);
    // The extra half step keeps the top line when repeated addition drifts slightly above max.
    for (double t = 0; t <= max + step / 2; t += step) {
        const std::string ty = Fixed(y(t), 1);
        s += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(w - right) + "\" y1=\"" + ty +
             "\" y2=\"" + ty + "\" stroke=\"#ddd\"/>\n";
        // Text is placed by its baseline, so 4 units down roughly centres the label on its line.
        // Steps below 1 need a decimal, or neighbouring labels would look alike.
        s += "<text x=\"" + std::to_string(left - 4) + "\" y=\"" + Fixed(y(t) + 4, 1) +
             "\" text-anchor=\"end\">" + Fixed(t, step < 1 ? 1 : 0) + unit + "</text>\n";
    }
    // Each bar owns an equal slot and fills the middle 70% of it. Ten bars on a width of 572 give
    // slots of 57.2 and bars of about 40. The minimum of 1 avoids a division by zero for an empty
    // list.
    const double slot = plotW / static_cast<double>(std::max<size_t>(bars.size(), 1));
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const double x = left + slot * static_cast<double>(i) + slot * 0.15, bw = slot * 0.7;
        // A rect hangs from its top edge, so it starts at the value's y and reaches down to the
        // zero line. Browsers show the nested title as a tooltip, which gives the exact figure.
        s += "<rect x=\"" + Fixed(x, 1) + "\" y=\"" + Fixed(y(b.value), 1) + "\" width=\"" + Fixed(bw, 1) +
             "\" height=\"" + Fixed(y(0) - y(b.value), 1) + "\" fill=\"" + kColours[b.group % 6] +
             "\"><title>" + Escape(b.label) + ": " + Fixed(b.value, 1) + unit + "</title></rect>\n";
        if (!std::isnan(b.low) && !std::isnan(b.high)) {
            const std::string cx = Fixed(x + bw / 2, 1);
            s += "<line x1=\"" + cx + "\" x2=\"" + cx + "\" y1=\"" + Fixed(y(b.low), 1) + "\" y2=\"" +
                 Fixed(y(b.high), 1) + "\" stroke=\"#333\"/>\n";
            // The caps of the whisker, each 40% of the bar's width around its centre.
            for (double v : {b.low, b.high})
                s += "<line x1=\"" + Fixed(x + bw * 0.3, 1) + "\" x2=\"" + Fixed(x + bw * 0.7, 1) +
                     "\" y1=\"" + Fixed(y(v), 1) + "\" y2=\"" + Fixed(y(v), 1) + "\" stroke=\"#333\"/>\n";
        }
        s += "<text x=\"" + Fixed(x + bw / 2, 1) + "\" y=\"" + std::to_string(h - bottom + 14) +
             "\" text-anchor=\"middle\">" + Escape(b.label) + "</text>\n";
    }
    // Drawn after the bars, so that the base line lies on top of their lower edges.
    s += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(w - right) + "\" y1=\"" +
         Fixed(y(0), 1) + "\" y2=\"" + Fixed(y(0), 1) + "\" stroke=\"#333\"/>\n";
    s += "<text x=\"" + Fixed(left + plotW / 2, 1) + "\" y=\"" + std::to_string(h - 6) +
         "\" text-anchor=\"middle\" fill=\"#555\">" + Escape(across) + "</text>\n";
    s += "</svg>\n";
    return s;
}

// Chooses which figure BarsOf puts into the bars.
enum class Measure { WinRate, Time, Coins, Cash, Health };

// Labels come from the position in the list, not from the name, so the figures have to be in order
// with none left out, as FiguresPerMission and FiguresPerGroup return them.
std::vector<Bar> BarsOf(const std::vector<BalanceFigures>& figures, Measure m, bool perMission) {
    std::vector<Bar> bars;
    for (size_t i = 0; i < figures.size(); ++i) {
        const BalanceFigures& f = figures[i];
        Bar b;
        b.label = std::to_string(i + 1);
        if (!perMission) b.label.insert(0, 1, 'G');
        // Indexes 0 to 2 give group 0, 3 to 5 give group 1. A group's own bar takes its index, so
        // it has the same colour as its missions in the other chart.
        b.group = static_cast<int>(perMission ? i / kGroupSize : i);
        switch (m) {
            case Measure::WinRate:
                b.value = f.winRate * 100;
                break;
            case Measure::Time:
                b.value = f.timeMedian;
                // With no win the bounds keep their NaN, so no whisker is drawn at zero.
                if (f.wins) b.low = f.timeLow, b.high = f.timeHigh;
                break;
            case Measure::Coins:
                b.value = f.coins;
                break;
            case Measure::Cash:
                b.value = f.cash;
                break;
            case Measure::Health:
                b.value = f.health;
                break;
        }
        bars.push_back(b);
    }
    return bars;
}

// Win rates get a fixed top of 100, so that the mission and group charts can be compared by eye;
// the other charts scale to their own values.
std::string Plots(const std::vector<BalanceFigures>& figures, bool perMission) {
    const std::string over = perMission ? " per mission" : " per group of three";
    const std::string across =
        perMission ? "mission (colour: its group of three)" : "group of three missions";
    return BarChart("Win rate" + over, "%", across, BarsOf(figures, Measure::WinRate, perMission), 100) +
           BarChart("Time to finish" + over + " (won runs: median, 10th to 90th percentile" +
                        (perMission ? ")" : "; means of the missions')"),
                    " s", across, BarsOf(figures, Measure::Time, perMission)) +
           BarChart("Coins earned" + over + " (mean)", "", across,
                    BarsOf(figures, Measure::Coins, perMission)) +
           BarChart("Cash earned" + over + " (mean)", "", across,
                    BarsOf(figures, Measure::Cash, perMission)) +
           BarChart("Hit points left" + over + " (mean)", "", across,
                    BarsOf(figures, Measure::Health, perMission));
}

// One row per entry. A dash replaces the times when nothing was won, so that the zeros from
// Figures are not read as times.
std::string Table(const std::vector<BalanceFigures>& figures) {
    std::string s =
        "<table>\n<tr><th></th><th>runs</th><th>won</th><th>lost</th><th>unfinished</th><th>crashed</th>"
        "<th>win rate</th><th>time to finish (10%, median, 90%)</th><th>coins</th><th>cash</th><th>kills</th>"
        "<th>hit points left</th></tr>\n";
    for (const BalanceFigures& f : figures)
        s +=
            "<tr><td>" + Escape(f.name) + "</td><td>" + std::to_string(f.runs) + "</td><td>" +
            std::to_string(f.wins) + "</td><td>" + std::to_string(f.losses) + "</td><td>" +
            std::to_string(f.unfinished) + "</td><td>" + std::to_string(f.crashed) + "</td><td>" +
            Percent(f.winRate) + "</td><td>" +
            (f.wins ? Fixed(f.timeLow, 1) + ", " + Fixed(f.timeMedian, 1) + ", " + Fixed(f.timeHigh, 1) + " s"
                    : "-") +
            "</td><td>" + Fixed(f.coins, 1) + "</td><td>" + Fixed(f.cash, 1) + "</td><td>" +
            Fixed(f.kills, 1) + "</td><td>" + Fixed(f.health, 1) + "</td></tr>\n";
    return s + "</table>\n";
}

// Both ends of the range are included. The pointers lead into the caller's vector, which must
// neither go away nor be resized while they are used.
std::vector<const BalanceRun*> Select(const std::vector<BalanceRun>& runs, int fromMission, int toMission) {
    std::vector<const BalanceRun*> out;
    for (const BalanceRun& r : runs)
        if (r.mission >= fromMission && r.mission <= toMission) out.push_back(&r);
    return out;
}

}  // namespace

// Every mission gets an entry, even one without runs, so index i stays mission i + 1.
std::vector<BalanceFigures> FiguresPerMission(const std::vector<BalanceRun>& runs) {
    std::vector<BalanceFigures> out;
    for (int m = 1; m <= kMissions; ++m)
        out.push_back(Figures("Mission " + std::to_string(m), Select(runs, m, m)));
    return out;
}

std::vector<BalanceFigures> FiguresPerGroup(const std::vector<BalanceRun>& runs) {
    std::vector<BalanceFigures> out;
    // Integer division makes whole groups only. Index 1 covers missions 4 to 6 and is named "Group
    // 2 (4-6)".
    for (int g = 0; g < kMissions / kGroupSize; ++g) {
        const int from = g * kGroupSize + 1, to = from + kGroupSize - 1;
        BalanceFigures f = Figures(
            "Group " + std::to_string(g + 1) + " (" + std::to_string(from) + "-" + std::to_string(to) + ")",
            Select(runs, from, to));
        // A group's times are the means of its missions' own: pooled, a short mission's many wins
        // would stand for the group.
        double low = 0, median = 0, high = 0;
        int timed = 0;
        for (int m = from; m <= to; ++m) {
            const BalanceFigures one = Figures("", Select(runs, m, m));
            // A mission without a win has no time and is left out rather than averaged in as 0.
            // With medians of 30 and 50 and a third mission unwon, the group's median is 40.
            if (!one.wins) continue;
            low += one.timeLow, median += one.timeMedian, high += one.timeHigh;
            ++timed;
        }
        // If none of the missions was won, the zeros already set by Figures stay.
        if (timed) f.timeLow = low / timed, f.timeMedian = median / timed, f.timeHigh = high / timed;
        out.push_back(f);
    }
    return out;
}

// Compares each group with the one before and lists the pairs that break the rise, so a "no" names
// its reasons. Without a single win there are no times and no differing win rates to go by, hence
// the early answer.
std::string DifficultyVerdict(const std::vector<BalanceFigures>& groups) {
    if (std::none_of(groups.begin(), groups.end(), [](const BalanceFigures& g) { return g.wins > 0; }))
        return "Difficulty across the groups cannot be told: no run was won.";
    std::vector<std::string> easier;
    for (size_t i = 1; i < groups.size(); ++i) {
        const BalanceFigures &a = groups[i - 1], &b = groups[i];
        const double drop = a.winRate - b.winRate;
        // A win rate down by more than 2 points is harder, and one up by more than 2 is not. In
        // between the longer median time decides: 80% then 79% is harder if the median went from
        // 35 s to 40 s, and not if it fell.
        const bool harder = drop > 0.02 || (drop >= -0.02 && b.timeMedian > a.timeMedian);
        if (!harder)
            easier.push_back(b.name + " is not harder than " + a.name + " (win rate " + Percent(b.winRate) +
                             " after " + Percent(a.winRate) + ", median time " + Fixed(b.timeMedian, 1) +
                             " s after " + Fixed(a.timeMedian, 1) + " s)");
    }
    if (easier.empty())
        return "Difficulty rises across the groups: yes, each group is harder than the one before.";
    std::string s = "Difficulty rises across the groups: no. ";
    for (size_t i = 0; i < easier.size(); ++i)
        s += (i ? "; " : "") + easier[i];
    return s + ".";
}

// One row per run, in the order given. Only the problem is free text and needs quoting; the other
// fields are numbers or fixed words.
std::string BalanceCsv(const std::vector<BalanceRun>& runs) {
    std::string s = "mission,seed,result,time,coins,cash,kills,health_left,problem\n";
    for (const BalanceRun& r : runs) {
        std::string problem = PrintableText(r.problem);
        std::string quoted = "\"";
        // A quote inside a quoted CSV field is written twice, so that it does not end the field.
        for (char c : problem)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        // The closing quote is added here, together with the text; a run without a problem gets an
        // empty field with no quotes.
        s += std::to_string(r.mission) + "," + std::to_string(r.seed) + "," + ResultName(r.result) + "," +
             Fixed(r.seconds, 1) + "," + std::to_string(r.coins) + "," + std::to_string(r.cash) + "," +
             std::to_string(r.kills) + "," + std::to_string(r.health) + "," +
             (problem.empty() ? "" : quoted + "\"") + "\n";
    }
    return s;
}

std::string BalanceSummaryText(const std::vector<BalanceRun>& runs) {
    std::string s = "balance: group            runs  win rate  median time  coins   cash  hit points left\n";
    const std::vector<BalanceFigures> groups = FiguresPerGroup(runs);
    for (const BalanceFigures& g : groups) {
        char line[200];
        const std::string time = g.wins ? Fixed(g.timeMedian, 1) + " s" : "-";
        // The widths match the heading above, so change the two together. snprintf cuts a longer
        // line off at the buffer's size.
        std::snprintf(line, sizeof line, "balance: %-16s %5d  %8s  %11s  %5.1f  %5.1f  %5.1f\n",
                      g.name.c_str(), g.runs, Percent(g.winRate).c_str(), time.c_str(), g.coins, g.cash,
                      g.health);
        s += line;
    }
    int crashed = 0, unfinished = 0;
    for (const BalanceRun& r : runs) {
        // A comparison adds 1 when true and 0 when false.
        crashed += r.result == BalanceRun::Result::Crashed;
        unfinished += r.result == BalanceRun::Result::Unfinished;
    }
    if (crashed || unfinished)
        s += "balance: " + std::to_string(crashed) + " runs crashed and " + std::to_string(unfinished) +
             " did not finish (see runs.csv)\n";
    return s + "balance: " + DifficultyVerdict(groups) + "\n";
}

// Styles and charts are written into the page itself. The link to runs.csv is relative, so the two
// files have to stay in the same folder.
std::string BalanceHtml(const std::vector<BalanceRun>& runs, const std::string& startSave) {
    const std::vector<BalanceFigures> missions = FiguresPerMission(runs), groups = FiguresPerGroup(runs);
    // Read from the first mission, which holds for all of them because RunBalance plans the same
    // number for each.
    const size_t perMission = missions.empty() ? 0 : static_cast<size_t>(missions[0].runs);
    std::string s =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Dunmarrow balance report</title>\n"
        "<style>body{font-family:sans-serif;margin:2em;max-width:1400px}table{border-collapse:collapse}"
        "td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}td:first-child{text-align:left}"
        "svg{margin:6px}</style></head><body>\n<h1>Dunmarrow balance report</h1>\n";
    s += "<p>Every mission played " + std::to_string(perMission) + " times by the autoplay player, " +
         std::to_string(runs.size()) + " runs in all, each with its own seed and " +
         (startSave.empty() ? std::string("a fresh save (the first hero and gun)")
                            : "a copy of the save " + Escape(startSave)) +
         ". The rows are in "
         "<a href=\"runs.csv\">runs.csv</a>.</p>\n";
    s += "<p><b>" + Escape(DifficultyVerdict(groups)) + "</b></p>\n";
    s += "<h2>Per group of three missions</h2>\n" + Table(groups) + "<div>" + Plots(groups, false) +
         "</div>\n";
    s += "<h2>Per mission</h2>\n" + Table(missions) + "<div>" + Plots(missions, true) + "</div>\n";
    // Collected first, so that the heading and list appear only when there is something to list.
    std::string problems;
    for (const BalanceRun& r : runs)
        if (!r.problem.empty())
            problems += "<li>Mission " + std::to_string(r.mission) + ", seed " + std::to_string(r.seed) +
                        ", " + ResultName(r.result) + ": " + Escape(r.problem) + "</li>\n";
    if (!problems.empty()) s += "<h2>Runs that crashed or did not finish</h2>\n<ul>\n" + problems + "</ul>\n";
    return s + "</body></html>\n";
}

bool WriteBalanceReport(const std::string& dir, const std::vector<BalanceRun>& runs,
                        const std::string& startSave, std::string* error) {
    std::error_code ec;
    // The error code is not checked here: if the folder cannot be made, opening the file in it
    // fails and is reported below.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path base(dir);
    // Both texts are built before the first file is opened. The first failure ends the loop, so
    // runs.csv may already be written when index.html fails.
    for (const auto& [name, text] :
         {std::pair{"runs.csv", BalanceCsv(runs)}, {"index.html", BalanceHtml(runs, startSave)}}) {
        std::ofstream f(base / name, std::ios::binary);
        f << text;
        // Closing flushes the buffer, so a full disk may show up only now. The stream has to be
        // tested after this, not straight after the write.
        f.close();
        if (!f) {
            if (error) *error = "cannot write " + PrintableText((base / name).string());
            return false;
        }
    }
    return true;
}

}  // namespace dm
