// One quote refresh pass of the watch view over 200 watched stocks, against the stand-in service in this
// process: the program's own CPU for the pass against the CPU of the exchanges themselves.
//
//  - own CPU: the GUI thread from the start of the pass (RefreshWatchQuotes) until the list has painted
//    after the last reply: the requests handed to the workers, the queued replies, the cache, the sort
//    (by change), the rows, the summary line, the repaint and whatever the event loop does meanwhile;
//    plus the parsing of the 200 replies, which runs on the workers and is timed here on its own over the
//    same bodies;
//  - exchange CPU: the CPU of the worker threads during the pass (one HTTP exchange per stock) minus that
//    parsing. The stand-in's own threads are counted on neither side.
// Before the passes the window's start-up work is let to end (the GUI thread idling below 1 % of a core)
// and that idle figure is printed too. Goal: own CPU at most a quarter of the exchange CPU, and one paint
// of the list per pass, none while the replies arrive. Sorted by change, the selected stock moves between
// passes and the list scrolls to follow it; the toolkit's overlay scroll indicator then repaints the list
// while it fades (GTK_OVERLAY_SCROLLING=0 turns that off and leaves the pass's own paint).
//
// Needs an X display (scripts/bench-startup runs it under Xvfb); without one it says so and ends.
// KQ_BENCH_PASSES=<n> sets the number of passes (default 10).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/bitmap.h>

#include "api/quotes/quote_parsers.h"
#include "bench_clock.h"
#include "app/main_frame.h"
#include "core/thread_pool.h"
#include "speech/sound_cues.h"
#include "speech/status_line.h"
#include "standin/standin_server.h"
#include "standin/tencent_records.h"
#include "support/loopback_server.h"
#include "watchlist/watch_list_control.h"
#include "watchlist/watch_logic.h"

namespace {

constexpr size_t kWatched = 200;

double ThreadCpuMs(pid_t tid) {
    // The kernel's per-thread CPU clock of another thread of this process (CPUCLOCK_SCHED, per thread).
    const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid)) << 3) | 6;
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ThreadUserMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
}

double OwnThreadCpuMs() { return ThreadCpuNs() / 1e6; }

// The thread ids of the shared worker pool: one task per worker, each held until all have checked in.
std::vector<pid_t> WorkerThreadIds() {
    ThreadPool& pool = ThreadPool::Shared();
    const size_t n = pool.WorkerCount();
    auto mutex = std::make_shared<std::mutex>();
    auto cv = std::make_shared<std::condition_variable>();
    auto ids = std::make_shared<std::vector<pid_t>>();
    for (size_t i = 0; i < n; ++i) {
        pool.Enqueue([=] {
            std::unique_lock<std::mutex> lock(*mutex);
            ids->push_back(static_cast<pid_t>(syscall(SYS_gettid)));
            cv->notify_all();
            cv->wait(lock, [&] { return ids->size() >= n; });
        });
    }
    std::unique_lock<std::mutex> lock(*mutex);
    cv->wait(lock, [&] { return ids->size() >= n; });
    return *ids;
}

void PumpEvents(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

template <class Condition>
bool PumpUntil(Condition condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        PumpEvents(10);
    }
    return true;
}

// A Tencent quote record for `prefixed` (sh600101) from the stand-in's 600000 record, its price moving by
// `step` so that every pass brings changed quotes, as a trading day does.
std::string QuoteRecord(const std::string& fixture, const std::string& prefixed, int64_t step) {
    std::vector<std::string> fields = SplitTencentRecord(fixture);
    if (!IsTencentQuoteRecord(fields)) return fixture;
    const std::string digits = prefixed.substr(2);
    const double previousClose = 5.0 + static_cast<double>(std::atoi(digits.c_str()) % 97) / 4.0;
    const int64_t phase = (step + std::atoi(digits.c_str())) % 41 - 20;  // -10 % .. +10 %
    const double price = previousClose * (1.0 + 0.005 * static_cast<double>(phase));
    char buffer[32];
    fields[0] = "v_" + prefixed + "=\"1";
    fields[2] = digits;
    std::snprintf(buffer, sizeof buffer, "%.2f", previousClose);
    fields[4] = buffer;
    SetTencentPrice(fields, price, previousClose);
    return JoinTencentRecord(fields);
}

// The list's own drawing of its visible rows, into a bitmap: what a repaint costs apart from the toolkit's
// paint cycle of the window.
class RowDrawTimer : public WatchListControl {
public:
    using WatchListControl::WatchListControl;
    // CPU per drawing of `count` rows of 48 px (the quote card's height), over `rounds` drawings.
    double DrawRows(size_t count, int rounds) {
        wxBitmap bitmap(1000, 60);
        wxMemoryDC memory(bitmap);
        wxGCDC dc(memory);
        const double t0 = OwnThreadCpuMs();
        for (int r = 0; r < rounds; ++r) {
            for (size_t n = 0; n < count && n < rows.size(); ++n) {
                wxRect rect(0, 0, 1000, 48);
                OnDrawBackground(dc, rect, n);
                OnDrawItem(dc, rect, n);
            }
        }
        return (OwnThreadCpuMs() - t0) / rounds;
    }
};

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

struct PassTotals {
    int passes = 0;
    double guiMs = 0;
    double workerMs = 0;
    double wallMs = 0;
    double userMs = 0;
    double sendMs = 0;      // of guiMs: RefreshWatchQuotes itself, which hands the 200 requests to the workers
    int paintsDuring = 0;   // paints of the list before the pass ended (none expected)
    int paintsAtEnd = 0;    // paints of the list for the pass's one update
    int timeouts = 0;
};

// The main window logged in as the stand-in's demo account, its watch view showing 200 stocks.
class WatchRefreshRig {
public:
    WatchRefreshRig() {
        for (const std::string& family : standin.Families()) config.Set(family, standin.Base(family));
        config.Set("ca_file", standin.caFile());
        std::ifstream in(standin.fixturesDir() + "/tencent_quote/q=sh600000/GET.txt", std::ios::binary);
        fixture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // 600000 and 000001 are the demo account's own; 198 more, Shanghai and Shenzhen.
        for (int i = 0; codes.size() < kWatched - 2; ++i) {
            codes.push_back(i % 2 == 0 ? "6001" + Two(i / 2) : "0001" + Two(i / 2));
        }
        auto step = std::make_shared<std::atomic<int64_t>>(0);
        for (const std::string& code : codes) {
            const std::string prefixed = (code[0] == '6' ? "sh" : "sz") + code;
            const std::string record = fixture;
            standin.Handle("tencent_quote", "GET", "/q=" + prefixed, [record, prefixed, step](const RecordedRequest&) {
                return ScriptedReply(200, QuoteRecord(record, prefixed, step->fetch_add(1) / static_cast<int64_t>(kWatched - 2)));
            });
            bodies.push_back(QuoteRecord(fixture, prefixed, 0));
        }
    }

    bool Open(std::string& why) {
        std::filesystem::create_directories(home + "/sous");
        setenv("XDG_DOCUMENTS_DIR", home.c_str(), 1);
        ReplaceAppSoundCues(std::make_unique<SoundCues>(std::make_unique<RecordingSoundBackend>(),
                                                        wxString::FromUTF8(home)));
        frame = new MainFrame();
        frame->statusLine->SetModalBox([](wxWindow*, const wxString&, const wxString&) {});
        frame->Show();
        // Passes start only from this driver: the 3-second timer skips an inactive window.
        frame->frameActive = false;
        PumpEvents(300);

        auto done = std::make_shared<bool>(false);
        auto reply = std::make_shared<ApiResponse>();
        frame->apiClient.Login("13800138000", "demo1234", [done, reply](const ApiResponse& r) {
            wxTheApp->CallAfter([done, reply, r] {
                *reply = r;
                *done = true;
            });
        });
        if (!PumpUntil([&] { return *done; }, 10000) || !reply->json || !reply->json->HasMember("token")) {
            why = "login to the stand-in failed";
            return false;
        }
        frame->sessionToken = (*reply->json)["token"].GetString();
        frame->userId = (*reply->json)["id"].GetInt();
        frame->loggedIn = true;

        for (const std::string& code : codes) {
            auto added = std::make_shared<bool>(false);
            frame->apiClient.AddWatchItem(static_cast<int32_t>(frame->userId), frame->sessionToken, code,
                                          "自选" + code, [added](const ApiResponse&) {
                                              wxTheApp->CallAfter([added] { *added = true; });
                                          });
            if (!PumpUntil([&] { return *added; }, 10000)) {
                why = "adding " + code + " to the watchlist timed out";
                return false;
            }
        }
        frame->ShowWatchListView(false, true);
        if (!PumpUntil([&] { return frame->watchList->rows.size() == kWatched && !frame->itemsLoading; }, 20000)) {
            why = "the watch view shows " + std::to_string(frame->watchList->rows.size()) + " rows, not 200";
            return false;
        }
        // Sorted by change: the sort runs in every rebuild.
        frame->nav.watchSortMode = watch::kSortChangeDesc;
        frame->RefreshMainList();
        frame->watchList->SetSelection(0);
        frame->watchList->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            if (measuring && !frame->watchQuoteRefreshInFlight && !exitQueued) {
                // This paint is the pass's update: leave the loop once it has been drawn.
                exitQueued = true;
                paintsDuringPass = paints - paintsAtStart - 1;
                wxTheApp->CallAfter([this] {
                    if (loop) loop->Exit();
                });
            }
            event.Skip();
        });
        workers = WorkerThreadIds();
        PumpEvents(300);
        return true;
    }

    ~WatchRefreshRig() {
        if (frame) {
            frame->Destroy();
            PumpEvents(200);
        }
    }

    double WorkerCpuMs() const {
        double sum = 0;
        for (pid_t tid : workers) sum += ThreadCpuMs(tid);
        return sum;
    }

    // One pass, from RefreshWatchQuotes until the list has painted its update.
    void RunPass(PassTotals& totals) {
        PumpEvents(100);
        wxGUIEventLoop passLoop;
        loop = &passLoop;
        exitQueued = false;
        paintsAtStart = paints;
        paintsDuringPass = 0;
        bool timedOut = false;
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            timedOut = true;
            passLoop.Exit();
        });
        const auto wall0 = std::chrono::steady_clock::now();
        const double gui0 = OwnThreadCpuMs();
        const double user0 = ThreadUserMs();
        const double work0 = WorkerCpuMs();
        measuring = true;
        double sendMs = 0;
        wxTheApp->CallAfter([this, &sendMs] {
            const double before = OwnThreadCpuMs();
            frame->RefreshWatchQuotes();
            sendMs = OwnThreadCpuMs() - before;
        });
        guard.StartOnce(10000);
        passLoop.Run();
        measuring = false;
        const double gui1 = OwnThreadCpuMs();
        totals.userMs += ThreadUserMs() - user0;
        const double work1 = WorkerCpuMs();
        const auto wall1 = std::chrono::steady_clock::now();
        guard.Stop();
        loop = nullptr;
        const int paintsAfterEnd = paints;
        PumpEvents(100);
        totals.passes += 1;
        totals.guiMs += gui1 - gui0;
        totals.workerMs += work1 - work0;
        totals.wallMs += std::chrono::duration<double, std::milli>(wall1 - wall0).count();
        totals.sendMs += sendMs;
        totals.paintsDuring += paintsDuringPass;
        totals.paintsAtEnd += 1 + (paints - paintsAfterEnd);
        if (timedOut) totals.timeouts += 1;
    }

    // CPU of parsing every reply of a pass once, as the workers do it, on this thread.
    double ParseCpuMsPerPass() const {
        constexpr int kRounds = 50;
        const double t0 = OwnThreadCpuMs();
        for (int r = 0; r < kRounds; ++r) {
            for (const std::string& body : bodies) {
                std::vector<std::string> fields;
                if (SplitQuotedFields(body, '~', fields) && fields.size() >= kTencentMinFields) {
                    QuoteData quote = TencentQuoteFromFields(fields);
                    benchmark::DoNotOptimize(quote);
                }
            }
        }
        // Two of the 200 replies (600000, 000001) come from the demo fixtures: same shape, same cost.
        return (OwnThreadCpuMs() - t0) / kRounds * static_cast<double>(kWatched) / static_cast<double>(bodies.size());
    }

    // CPU of the GUI thread per second of an event loop without a pass, over `ms` milliseconds.
    double IdleGuiCpuMsPerSecond(int ms) {
        wxGUIEventLoop idleLoop;
        wxTimer stop;
        stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { idleLoop.Exit(); });
        const auto wall0 = std::chrono::steady_clock::now();
        const double t0 = OwnThreadCpuMs();
        stop.StartOnce(ms);
        idleLoop.Run();
        const double used = OwnThreadCpuMs() - t0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        return used / wall;
    }

    // The start-up work of the window (catalogue downloads, first checks) ends before passes are measured:
    // until the GUI thread idles below 1 % of a core, at most 30 s. Returns the last idle figure.
    double Settle() {
        double perSecond = 0;
        for (int i = 0; i < 60; ++i) {
            perSecond = IdleGuiCpuMsPerSecond(500);
            if (perSecond < 10) break;
        }
        return perSecond;
    }

    // The drawing of as many rows as the list shows, the least of three timings of 20 drawings each.
    double RowDrawMs() {
        auto* timer = new RowDrawTimer(frame, wxID_ANY);
        timer->rows = frame->watchList->rows;
        timer->detailsVisible = frame->watchList->detailsVisible;
        timer->Hide();
        double least = 1e9;
        for (int k = 0; k < 3; ++k) least = std::min(least, timer->DrawRows(static_cast<size_t>(VisibleRows()), 20));
        timer->Destroy();
        return least;
    }

    int VisibleRows() const {
        return static_cast<int>(frame->watchList->GetVisibleRowsEnd() - frame->watchList->GetVisibleRowsBegin());
    }

private:
    static std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    std::string home = std::filesystem::temp_directory_path().string() + "/kq-bench-watch-" + std::to_string(getpid());
    StandinServer standin{StandinServer::Options{}};
    ScopedTrustedCa trust{standin.caFile()};
    ScopedConfig config;
    std::string fixture;
    std::vector<std::string> codes;
    std::vector<std::string> bodies;
    std::vector<pid_t> workers;
    MainFrame* frame = nullptr;
    wxGUIEventLoop* loop = nullptr;
    bool measuring = false;
    bool exitQueued = false;
    int paints = 0;
    int paintsAtStart = 0;
    int paintsDuringPass = 0;
};

WatchRefreshRig* rig = nullptr;
PassTotals totals;
double parseMs = 0;
double idleBefore = 0;
double rowDrawMs = 0;

void BM_WatchRefreshPass200(benchmark::State& state) {
    PassTotals mine;
    for (auto _ : state) {
        PassTotals one;
        rig->RunPass(one);
        state.SetIterationTime((one.guiMs + parseMs) / 1e3);
        mine.passes += one.passes;
        mine.guiMs += one.guiMs;
        mine.workerMs += one.workerMs;
        mine.wallMs += one.wallMs;
        mine.sendMs += one.sendMs;
        mine.userMs += one.userMs;
        mine.paintsDuring += one.paintsDuring;
        mine.paintsAtEnd += one.paintsAtEnd;
        mine.timeouts += one.timeouts;
    }
    const double n = mine.passes > 0 ? mine.passes : 1;
    const double own = mine.guiMs / n + parseMs;
    const double exchange = mine.workerMs / n - parseMs;
    state.counters["gui_ms"] = mine.guiMs / n;
    state.counters["parse_ms"] = parseMs;
    state.counters["send_ms"] = mine.sendMs / n;
    state.counters["gui_user_ms"] = mine.userMs / n;
    state.counters["exchange_ms"] = exchange;
    state.counters["own_per_exchange"] = exchange > 0 ? own / exchange : 0;
    state.counters["paints"] = static_cast<double>(mine.paintsAtEnd) / n;
    totals = mine;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("bench_gui_watch_refresh: no display; run it under Xvfb (scripts/bench-startup does)\n");
        return 0;
    }
    wxApp::SetInstance(new BenchApp());
    int wxArgc = 1;
    char name[] = "bench_gui_watch_refresh";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::printf("bench_gui_watch_refresh: the toolkit did not start\n");
        return 1;
    }
    auto* idleLoop = new wxEventLoop();
    wxEventLoopBase::SetActive(idleLoop);
    int status = 0;
    {
        WatchRefreshRig theRig;
        std::string why;
        if (!theRig.Open(why)) {
            std::printf("bench_gui_watch_refresh: %s\n", why.c_str());
            status = 1;
        } else {
            rig = &theRig;
            parseMs = theRig.ParseCpuMsPerPass();
            idleBefore = theRig.Settle();
            rowDrawMs = theRig.RowDrawMs();
            // The manual time is the program's own CPU for a pass (GUI thread and parsing).
            const char* passes = std::getenv("KQ_BENCH_PASSES");
            benchmark::RegisterBenchmark("BM_WatchRefreshPass200", BM_WatchRefreshPass200)
                ->Iterations(passes && std::atoi(passes) > 0 ? std::atoi(passes) : 10)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RunSpecifiedBenchmarks();
            rig = nullptr;
            const double n = totals.passes > 0 ? totals.passes : 1;
            const double own = totals.guiMs / n + parseMs;
            const double exchange = totals.workerMs / n - parseMs;
            const double ratio = exchange > 0 ? own / exchange : 0;
            std::printf(
                "watch refresh pass over %zu stocks, mean of %d passes: program's own CPU %.2f ms (GUI thread %.2f ms"
                ", of which %.2f ms handing out the requests, + parsing %.2f ms) vs exchanges %.2f ms on the workers: %.2f (goal <= 0.25) %s; wall %.1f ms;"
                " list paints per pass %.1f (during the pass %.1f; goal 1 and 0), %d of %zu rows visible%s\n",
                kWatched, totals.passes, own, totals.guiMs / n, totals.sendMs / n, parseMs, exchange, ratio,
                ratio <= 0.25 ? "met" : "MISSED", totals.wallMs / n, totals.paintsAtEnd / n, totals.paintsDuring / n,
                theRig.VisibleRows(), kWatched, totals.timeouts ? "; SOME PASSES TIMED OUT" : "");
            std::printf("of a repaint, the list's drawing of its %d visible rows (into a bitmap): %.2f ms; the rest is"
                        " the toolkit's paint cycle of the window\n",
                        theRig.VisibleRows(), rowDrawMs);
            std::printf("GUI thread without a pass before the passes: %.2f ms per second (%.2f %% of a core)\n",
                        idleBefore, idleBefore / 10);
            if (totals.timeouts) status = 1;
        }
    }
    benchmark::Shutdown();
    wxEventLoopBase::SetActive(nullptr);
    delete idleLoop;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
