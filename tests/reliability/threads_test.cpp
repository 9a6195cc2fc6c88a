// Many fitting objects on many threads at once over one loaded store: every
// result equals the single-threaded one. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>
#include <tarvik/tarvik.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "clients.h"
#include "snapshot.h"
#include "support/data_file.h"

namespace kelvra_reliability {
namespace {

using Tarvik::DataContainer;

// Caller objects that every thread passes to its targets calls at once
// (the library only reads them).
struct Shared {
    Tarvik::Input_Signal tone{600, 70.0, Tarvik::PURETONE};
    Tarvik::Channel_Array channels{6};
    Tarvik::Venting_Correction vent{Tarvik::Venting_Correction::VENT_2MM};
};

struct Job {
    unsigned short age;
    int transducer;
    int format;
    int style;
    bool shared_args;
    bool transforms;
};

std::vector<Job> jobs() {
    std::vector<Job> out;
    const unsigned short ages[] = {24, 120, 600};
    for (int i = 0; i < 27; ++i) {
        out.push_back(Job{ages[i % 3], i % 9, i % 5, (i * 3) % 8, i % 2 == 0, i % 4 == 1});
    }
    return out;
}

// One client's whole fitting, with its own objects.
Snapshot fit(const Job& job, const Shared& shared) {
    Tarvik::Kelvra k(job.age);
    Client client(job.transducer, job.age % 7);
    client.define(k);
    if (job.transforms) {
        for (int type = 0; type < 4; ++type) {
            DataContainer values = measured_transform(type);
            k.define_transform(static_cast<Tarvik::Acoustic_Transform_Type>(type), &values);
        }
    }
    Tarvik::Input_Signal speech(job.age, Tarvik::Conversation, Tarvik::SPEECH);
    Targets_Call call;
    call.format = job.format;
    call.style = job.style;
    call.client = job.age >= 216 ? 1 : 0;
    call.signal = job.shared_args ? &shared.tone : &speech;
    if (job.shared_args) {
        call.channels = &shared.channels;
        call.venting = &shared.vent;
    }
    return targets_and_reports(k, call);
}

TEST(Threads, ConcurrentFittingsEqualTheSingleThreadedOnes) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    const Shared shared;
    const std::vector<Job> all = jobs();
    std::vector<Snapshot> reference;
    for (const Job& job : all) reference.push_back(fit(job, shared));
    ASSERT_FALSE(reference.front().front().elements.empty());
    // A fresh store, read by all the threads at once.
    ASSERT_TRUE(kelvra_test::load_shipped_data());

    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    std::atomic<int> mismatches{0};
    std::atomic<int> fittings{0};
    std::vector<int> first_bad(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t i = 0; i < all.size(); ++i) {
                    const std::size_t j = (i + static_cast<std::size_t>(t) * 5) % all.size();
                    if (!same(fit(all[j], shared), reference[j])) {
                        ++mismatches;
                        if (first_bad[t] < 0) first_bad[t] = static_cast<int>(j);
                    }
                    ++fittings;
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    std::printf("[ threads  ] %d fittings on %d threads, %zu distinct clients\n", fittings.load(),
                kThreads, all.size());
    EXPECT_EQ(mismatches.load(), 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(first_bad[t], -1) << "thread " << t;
    EXPECT_EQ(fittings.load(), kThreads * kRounds * static_cast<int>(all.size()));
    kelvra_test::unload_store();
}

// set_tarvik_path in a loop while other threads fit: no store a lookup may
// still read is released (a use after free shows under ASan, a race under
// TSan), and every fitting, whichever stores its lookups met, equals the
// single-threaded one because every load is of the same file.
TEST(Threads, ReloadWhileOthersFit) {
    ASSERT_TRUE(kelvra_test::load_shipped_data());
    const Shared shared;
    const std::vector<Job> all = jobs();
    std::vector<Snapshot> reference;
    for (const Job& job : all) reference.push_back(fit(job, shared));

    constexpr int kThreads = 4;
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::atomic<int> fittings{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = static_cast<std::size_t>(t); !done.load(); ++i) {
                const std::size_t j = i % all.size();
                if (!same(fit(all[j], shared), reference[j])) ++mismatches;
                ++fittings;
            }
        });
    }
    // Reload until the threads have fitted every client a few times over.
    int reloads = 0;
    const int target = 3 * static_cast<int>(all.size());
    bool loaded = true;
    while (loaded && fittings.load() < target) {
        loaded = Tarvik::Kelvra::set_tarvik_path(KELVRA_BINARY_DIR "/share/kelvra");
        ++reloads;
    }
    EXPECT_TRUE(loaded);
    done = true;
    for (std::thread& th : threads) th.join();
    std::printf("[ threads  ] %d reloads during %d fittings on %d threads\n", reloads,
                fittings.load(), kThreads);
    EXPECT_EQ(mismatches.load(), 0);
    kelvra_test::unload_store();
}

}  // namespace
}  // namespace kelvra_reliability
