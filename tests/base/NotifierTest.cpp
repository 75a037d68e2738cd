// Listener reference counting and notification order of the shared Notifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/Listener.h"
#include "base/Notifier.h"

namespace {

struct Log {
    std::vector<int> updates;
    std::vector<int> deleted;
};

class LoggingListener : public Listener {
public:
    LoggingListener(Log& log, int id) : log(log), id(id) {}
    ~LoggingListener() override { log.deleted.push_back(id); }
    void update() override { log.updates.push_back(id); }
    Log& log;
    int id;
};

// A control-like listener that detaches itself when destroyed by its owner.
class SelfDetaching : public Listener {
public:
    SelfDetaching(Notifier& source, Log& log) : source(source), log(log) { source.attach(this); }
    ~SelfDetaching() override {
        addRef();
        source.detach(this);
        log.deleted.push_back(99);
    }
    void update() override { log.updates.push_back(99); }
    Notifier& source;
    Log& log;
};

}  // namespace

// Ids of the listeners sorted by their addresses: the order notifyAll must follow.
std::vector<int> idsByAddress(std::vector<LoggingListener*> list) {
    std::sort(list.begin(), list.end(), std::less<LoggingListener*>());
    std::vector<int> ids;
    for (LoggingListener* l : list) ids.push_back(l->id);
    return ids;
}

TEST(Notifier, CallsInAscendingAddressOrderOncePerListener) {
    Log log;
    std::vector<LoggingListener*> all;
    for (int i = 0; i < 5; ++i) all.push_back(new LoggingListener(log, i));
    {
        Notifier n;
        for (int i : {3, 0, 4, 1, 2, 0, 3}) n.attach(all[i]);  // duplicates ignored
        EXPECT_EQ(all[0]->getRefCount(), 1);
        n.notifyAll();
        EXPECT_EQ(log.updates, idsByAddress(all));
    }
    EXPECT_EQ(log.deleted.size(), 5u);  // the notifier held the only references
}

TEST(Notifier, LastReleaseDeletesListener) {
    Log log;
    auto* shared = new LoggingListener(log, 7);
    {
        Notifier a, b;
        a.attach(shared);
        b.attach(shared);
        EXPECT_EQ(shared->getRefCount(), 2);
        a.detach(shared);
        EXPECT_TRUE(log.deleted.empty());
        a.detach(shared);  // not attached any more: no second release
        EXPECT_TRUE(log.deleted.empty());
    }  // b's destructor releases the last reference
    EXPECT_EQ(log.deleted, (std::vector<int>{7}));
}

TEST(Notifier, ListenerDetachingInItsDestructorIsDeletedOnce) {
    Log log;
    Notifier source;
    auto* control = new SelfDetaching(source, log);
    source.notifyAll();
    delete control;  // its owner deletes it; the self-detach must not delete it again
    EXPECT_EQ(log.deleted, (std::vector<int>{99}));
    EXPECT_EQ(source.listenerCount(), 0);
    source.notifyAll();
    EXPECT_EQ(log.updates, (std::vector<int>{99}));
}

TEST(Notifier, UpdateMayDetachOthersWithoutSkippingOrRepeating) {
    Log log;
    Notifier n;
    std::vector<LoggingListener*> others;
    for (int i = 0; i < 4; ++i) others.push_back(new LoggingListener(log, i));
    struct Detacher : Listener {
        Notifier* n;
        std::vector<LoggingListener*>* victims;
        void update() override {
            for (LoggingListener* v : *victims) n->detach(v);
        }
    } detacher;
    detacher.n = &n;
    detacher.victims = &others;
    detacher.addRef();  // lives on the stack: never deleted by a release
    n.attach(&detacher);
    std::vector<int> expected;
    for (LoggingListener* l : others) {
        n.attach(l);
        if (std::less<Listener*>()(l, &detacher)) expected.push_back(l->id);
    }
    std::sort(expected.begin(), expected.end(),
              [&](int a, int b) { return std::less<Listener*>()(others[a], others[b]); });
    n.notifyAll();
    // Listeners below the detacher ran once; the ones above were deleted before their turn.
    EXPECT_EQ(log.updates, expected);
    EXPECT_EQ(log.deleted.size(), 4u);
    EXPECT_EQ(n.listenerCount(), 1);
    n.detach(&detacher);
}
