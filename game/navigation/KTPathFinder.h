#pragma once
// The pathfinder: a graph of the convex obstacle corners of every walkable area, switched in
// parts by 32-bit condition masks per area (doors and the like), and an A* search over the
// corners of one area for an actor of one size class.
//
// A corner, an edge or a zone is active while (area mask AND own mask) equals its own mask.
// Switching moves things between active and inactive lists, so the search and the grid's line
// tests only walk what is active. The graph is changed only while no search runs.
//
// Quadrants are bits: 1 the place toward -x and -y of a corner, 2 toward +x and -y, 4 toward +x
// and +y, 8 toward -x and +y. An actor's box stands in quadrant q of a corner when one of its
// own corners touches the corner from there; the box's centre is then the approach point.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "QFLibNG/QFThread.h"
#include "game/navigation/KTPathRequest.h"

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/KTGridList.h"
#include "game/level/KTMotionArea.h"

class KTFastFindGrid;
class KTGridLine;
class QFDrawManager;
class QFFile;
struct KTPathGraphRecord;

struct KTPathCorner;

// How one size class takes an edge: pairs (ownerQuadrantList[i], targetQuadrantList[i]) of
// quadrants between which the straight move is free.
struct KTPathPassage {
    uint8_t kind = 0;
    uint8_t targetQuadrants = 0;
    std::vector<uint8_t> ownerQuadrantList;
    std::vector<uint8_t> targetQuadrantList;
};

struct KTPathEdge {
    KTPathCorner* target = nullptr;
    KTPathCorner* owner = nullptr;
    float cost = 0.0f;
    uint32_t conditionMask = 0;
    std::vector<KTPathPassage*> passages;  // by size class; null: that class cannot take it
    // Bit s set: size class s (below 32) has a passage; the search's test without a pointer chase.
    uint32_t passableClasses = 0;
    bool Passable(uint16_t sizeClass) const
    {
        return sizeClass < 32 ? ((passableClasses >> sizeClass) & 1u) != 0 : passages[sizeClass] != nullptr;
    }
};

// An active edge as the search walks it: what the loop reads of the edge and its target, side by
// side in the owner's array instead of behind a pointer per edge. A corner names its edges by
// 16-bit indexes, so one holds the edge's.
struct KTPathArc {
    static constexpr uint16_t FastClasses = 16;  // the size classes in passableClasses
    uint32_t target = 0;                         // the target's number
    float cost = 0.0f;
    uint16_t passableClasses = 0;
    uint16_t edge = 0;  // in the pathfinder's edges
};

struct KTPathCorner {
    // What the loop reads of a corner it takes from the open list first, with the arcs.
    QFGeoPoint2D point;
    // The corner's place in the pathfinder's table of all corners. The search's values of the
    // corner (costs, parent edge, whether it was opened) are kept there, side by side for all
    // corners, with a copy of the point: reaching a corner reads and writes only that table
    // (KTPathFinder::CostFromStart, TotalCost, ParentEdge, SearchState).
    uint32_t number = 0;
    // Those of the last search that reached the corner and took it from the open list or seeded it.
    uint8_t goalQuadrants = 0;
    uint8_t startQuadrants = 0;
    // The goal test's answer for the search of goalStamp: a corner taken again is not retested.
    uint8_t goalFound = 0;
    // activeEdges in the same order, as the search reads them (in the pathfinder's pool, room
    // for all the corner's edges); rebuilt whenever they change.
    KTPathArc* arcs = nullptr;
    uint32_t arcCount = 0;
    uint32_t goalStamp = 0;
    // The first size classes' free quadrants, without the vector's indirection.
    static constexpr uint16_t InlineClasses = 8;
    uint8_t inlineFreeQuadrants[InlineClasses] = {};
    uint8_t FreeQuadrants(uint16_t sizeClass) const
    {
        return sizeClass < InlineClasses ? inlineFreeQuadrants[sizeClass] : freeQuadrants[sizeClass];
    }

    std::vector<KTPathEdge*> activeEdges;
    std::vector<KTPathEdge*> inactiveEdges;
    uint32_t conditionMask = 0;
    QFGeoVector2D sideA, sideB;
    std::vector<uint8_t> freeQuadrants;  // by size class
};

class KTPathFinder {
public:
    // Per floor, the areas of the motion chunk (with their active zones) and their twins (with
    // the inactive ones); the level owns them, the pathfinder moves zones between twins.
    using AreaTable = std::vector<std::vector<std::unique_ptr<KTMotionArea>>>;
    using Group = std::vector<KTPathCorner*>;
    using AreaGroups = std::vector<Group>;

    static constexpr uint32_t InitialSectorMask = 0x55555555u;
    static constexpr uint16_t NoArea = 0xFFFF;

    // The thread's states; only it moves 2 to 4 and 4 to 3, under the lock.
    enum ThreadState : uint8_t { Stopped = 0, Idle = 1, Posted = 2, ResultReady = 3, Searching = 4 };
    using RequestPtr = std::unique_ptr<KTPathRequest>;

    explicit KTPathFinder(KTFastFindGrid& grid);
    // Stops a thread that still runs; the requests left go with it.
    ~KTPathFinder();
    KTPathFinder(const KTPathFinder&) = delete;
    KTPathFinder& operator=(const KTPathFinder&) = delete;

    // Builds the graph from the record (the second half of MOVE) over the areas of the first
    // half, and gives every main sector its area index. The record's indexes are checked by its
    // reader; what the two halves must agree on is checked here, fatal naming the chunk.
    void LoadGraph(const KTPathGraphRecord& record, AreaTable& activeAreas, AreaTable& inactiveAreas);
    // Empties the graph and the search state; the areas stay the level's.
    void Clear();

    // The area index of a sector id; NoArea, with a warning, when no area starts at that id.
    uint16_t ConvertSector(uint16_t sectorId) const;

    // Stores the area's mask and switches its corners, edges and zones. The zones switched on
    // are appended to activated; true when a zone changed. An area that does not exist changes
    // nothing.
    bool SetSectorMask(uint16_t layer, uint16_t area, uint32_t mask, KTMotionArea& activated);
    // The same by sector id; an unknown id changes nothing.
    bool SetSectorMaskById(uint16_t layer, uint16_t sectorId, uint32_t mask, KTMotionArea& activated);
    void FillSectorMasks(uint32_t mask);
    void ApplyAllSectorMasks();
    // After both level files: every mask InitialSectorMask, applied.
    void OpenAllSectors();
    uint32_t SectorMask(uint16_t layer, uint16_t area) const;

    // The search thread. Start posts the queue's head; Stop waits for the thread to end, after
    // its running search when one runs.
    bool StartThread();
    void StopThread();
    // Moves the start out of an obstacle when it has to, then queues the request by priority.
    // False when the start cannot be freed: the actor is stopped and idles, the request freed.
    bool RequestPath(RequestPtr request, KTPathActor& actor);
    // The per-tick hand-over: true with a finished answer in request and points (points empty:
    // no path). Whenever an answer is taken, request receives the request that left the queue,
    // also when the result is false (cancelled or abandoned). view: the map on screen.
    bool FetchResult(RequestPtr& request, std::vector<QFGeoPoint2D>& points, const QFGeoBoundingBox2D& view);
    // The actor's movement was cancelled: its request in service is never delivered, and its
    // first waiting request is removed.
    void CancelRequests(int32_t actorId);
    void SetThreadPriorityClass(uint8_t priority);
    bool Serialize(QFFile& file);

    uint8_t State() const { return m_threadState.load(std::memory_order_acquire); }
    uint8_t PriorityClass() const { return m_priorityClass; }
    int ThreadPriority() const { return m_thread.Priority(); }
    bool AbortSet() const { return m_abortFlag.load(std::memory_order_relaxed) != 0; }
    const std::vector<RequestPtr>& Requests() const { return m_requests; }
    // Tests: run on the search thread when it sees a posted request, before it takes the lock,
    // right before each search, and once a search's answer is ready (the state is
    // ResultReady). Set while the thread is stopped.
    enum class HookPoint { SawPosted, BeforeSearch, AnswerReady };
    void SetThreadHook(std::function<void(HookPoint)> hook) { m_hook = std::move(hook); }

    // Debug drawing of one size class's passages and free quadrants, on surface 0.
    void DrawEdges(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t sizeClass) const;
    void DrawNodes(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t sizeClass) const;

    uint16_t SizeClassCount() const { return static_cast<uint16_t>(m_sizeClassExtents.size()); }
    const QFGeoVector2D& SizeClassExtents(uint16_t sizeClass) const
    {
        return m_sizeClassExtents.at(sizeClass);
    }
    uint16_t LayerCount() const { return static_cast<uint16_t>(m_activeCorners.size()); }
    uint16_t AreaCount(uint16_t layer) const;
    const AreaGroups& ActiveCorners(uint16_t layer, uint16_t area) const;
    const AreaGroups& InactiveCorners(uint16_t layer, uint16_t area) const;
    // Every corner of the area, in file order (group by group), active or not.
    std::vector<KTPathCorner*> CornersInFileOrder(uint16_t layer, uint16_t area) const;

    // One search from start to goal inside the sector's area. startMoved: the start was pushed
    // out of an obstacle, so the straight move is tried first. True with the path in
    // ResultPoints (start, approach points, goal); false leaves no points.
    bool Search(int16_t layer, int16_t sectorId, int16_t sizeClass, const QFGeoPoint2D& start,
                const QFGeoPoint2D& goal, bool startMoved);
    const std::vector<QFGeoPoint2D>& ResultPoints() const { return m_resultPoints; }
    const KTPathCorner* ResultCorner() const { return m_resultCorner; }
    // The corner's cost from the start in the last search that reached it.
    float CostFromStart(const KTPathCorner& corner) const
    {
        return m_records.at(corner.number).costFromStart;
    }
    // Its cost from the start plus the estimate to the goal, the open list's key.
    float TotalCost(const KTPathCorner& corner) const { return m_records.at(corner.number).totalCost; }
    // The edge by which the search came to it; null for a seeded corner or one not come to.
    const KTPathEdge* ParentEdge(const KTPathCorner& corner) const;
    // 1 once the search opened it (seeded it or came to it by a cheaper way), else 0.
    uint8_t SearchState(const KTPathCorner& corner) const
    {
        return m_records.at(corner.number).costToGoal != SearchRecord::NoEstimate ? 1 : 0;
    }
    // Set by another thread to abandon the running search.
    void SetAbort(bool abort) { m_abortFlag.store(abort ? 1 : 0, std::memory_order_relaxed); }

    // The A* loop alone between two corners of one area, its goal test cut to reaching the goal
    // corner (for measuring the loop). Null when the goal corner is not reached.
    const KTPathCorner* SearchBetweenCorners(uint16_t layer, uint16_t area, uint16_t sizeClass,
                                             KTPathCorner* from, KTPathCorner* to);

    // The open list as a plain sorted list walked from the front at every insertion, for
    // comparison with the heap.
    void UseSortedListOpenList(bool sorted) { m_sortedList = sorted; }

    // The search's tests, on the area, layer and size class of the last Prepare or Search.
    bool Prepare(int16_t layer, uint16_t area, int16_t sizeClass);
    bool IsGoalFree(const QFGeoPoint2D& goal);
    bool StaysInSector(const QFGeoPoint2D& a, const QFGeoPoint2D& b) const;
    bool IsSweepFree(const QFGeoPoint2D& from, const QFGeoPoint2D& to);
    bool IsCornerVisible(const QFGeoPoint2D& p, const KTPathCorner& corner) const;
    static bool CanTurnAtCorner(const QFGeoPoint2D& p, const KTPathCorner& corner, uint8_t quadrant,
                                const QFGeoVector2D& halfExtents, bool incoming);
    static QFGeoPoint2D GetCornerApproachPoint(const KTPathCorner& corner, uint8_t quadrant,
                                               const QFGeoVector2D& halfExtents);
    static float Distance(const KTPathCorner& corner, const QFGeoPoint2D& p);
    static uint8_t NextQuadrant(uint8_t quadrant, bool clockwise);
    static uint8_t CountBits(uint8_t mask);

private:
    class SearchThread : public QFThread {
    public:
        using QFThread::Priority;
        using QFThread::SetPriority;
        bool Start(std::function<void(std::stop_token)> body)
        {
            return StartThread(std::move(body), "Pathfinder");
        }
        void Join() { JoinThread(); }
    };

    void ThreadProc();
    void Reclassify(const QFGeoBoundingBox2D& view);
    // The queue's head goes to the thread (states 0, 1 or 3 only).
    void PostHead(const QFGeoBoundingBox2D& view);
    bool SerializeRequest(QFFile& file, KTPathRequest& request);

    struct OpenEntry {
        float key;
        uint32_t order;
        uint32_t corner;  // its number
    };
    // All the search reads and writes of a corner at every arc that reaches it and at every heap
    // move, side by side for all corners (32 bytes): a search that fails walks its whole area,
    // and the first time it reaches a corner it need not wait for the corner's own memory.
    struct SearchRecord {
        static constexpr uint32_t NoHeapSlot = 0xFFFFFFFFu;
        static constexpr uint32_t NoEdge = 0xFFFFFFFFu;
        // The estimate until the search opens the corner: the estimate is worked out then, once,
        // so its presence is the corner's state (a worked out estimate of this value would only
        // be worked out again, to the same value).
        static constexpr float NoEstimate = 1e10f;
        QFGeoPoint2D point;  // the corner's, copied when the graph is built
        float costFromStart = 0.0f;
        float costToGoal = NoEstimate;
        float totalCost = 0.0f;
        uint32_t stamp = 0;              // the search these values are from
        uint32_t heapSlot = NoHeapSlot;  // where the corner waits in the heap
        uint32_t parentEdge = NoEdge;    // in the pathfinder's edges
    };

    void ResetSearch();
    // A corner's search values as a fresh search has them, the first time this search reaches it.
    SearchRecord& Touch(uint32_t number);
    // Its values as a fresh search has them; the point stays.
    void Fresh(SearchRecord& record) const;
    void SeedOpenList(const QFGeoPoint2D& start, const QFGeoPoint2D& goal);
    void InsertOpen(uint32_t number);
    void SiftUp(size_t slot, OpenEntry entry);
    KTPathCorner* PopOpen();
    bool OpenEmpty() const { return m_sortedList ? m_sorted.empty() : m_heap.empty(); }
    template <class GoalTest>
    KTPathCorner* RunLoop(const QFGeoPoint2D& estimateTo, GoalTest goalTest);
    KTPathCorner* RunAStar(const QFGeoPoint2D& goal);
    uint8_t AddCornerPoints(const KTPathEdge& edge, uint8_t quadrants);
    void AddLastCornerPoints(const KTPathCorner& corner, uint8_t startQuadrants, uint8_t quadrants);
    // The approach points of the corner from the arrival quadrant to the leaving ones, pushed to
    // the front of the path; the arrival quadrant.
    uint8_t PushCornerChain(const KTPathCorner& corner, uint8_t arrivals, uint8_t leaving);
    void PushFront(const QFGeoPoint2D& point) { m_reversed.push_back(point); }
    void Smooth();
    void CollectLines(uint32_t column, uint32_t row);
    void RefreshEdges(KTPathCorner& corner, uint32_t mask) const;
    // The area's seeding candidates after its active corners changed.
    void RebuildSeeds(uint16_t layer, uint16_t area);
    void RebuildArcs(KTPathCorner& corner) const;

    KTFastFindGrid& m_grid;
    AreaTable* m_activeAreas = nullptr;
    AreaTable* m_inactiveAreas = nullptr;
    std::vector<QFGeoVector2D> m_sizeClassExtents;
    std::vector<std::vector<AreaGroups>> m_activeCorners;
    std::vector<std::vector<AreaGroups>> m_inactiveCorners;
    std::vector<std::unique_ptr<KTPathCorner[]>> m_cornerArrays;  // one per area
    std::vector<std::vector<AreaGroups>> m_fileCorners;           // the groups as the file holds them
    std::vector<KTPathEdge> m_edges;
    std::vector<KTPathArc> m_arcPool;          // the corners' arcs, corner by corner in file order
    std::vector<KTPathCorner*> m_cornerTable;  // all corners by number, area by area in file order
    std::vector<SearchRecord> m_records;       // by number
    std::vector<KTPathPassage> m_passages;
    // Per area, its active corners in the groups' order with what seeding tests first: a search
    // reads every active corner of its area there, and the corners themselves only near the
    // start and goal.
    struct SeedEntry {
        QFGeoPoint2D point;
        KTPathCorner* corner;
        uint8_t freeQuadrants[KTPathCorner::InlineClasses];
    };
    std::vector<std::vector<std::vector<SeedEntry>>> m_seeds;
    std::vector<std::vector<uint32_t>> m_sectorMasks;
    struct SectorIdEntry {
        uint16_t sectorId;
        uint16_t area;
    };
    std::vector<SectorIdEntry> m_sectorIdTable;

    // The search's state.
    uint16_t m_currentLayer = 0;
    uint16_t m_currentAreaIndex = 0;
    KTMotionArea* m_currentArea = nullptr;
    uint16_t m_currentSizeClass = 0;
    QFGeoVector2D m_halfExtents;
    std::vector<OpenEntry> m_heap;
    std::vector<uint32_t> m_sorted;  // the plain list by number, front first
    bool m_sortedList = false;
    uint32_t m_order = 0;
    uint32_t m_stamp = 0;
    float m_bestCost = 2e10f;
    uint16_t m_goalHitsWanted = 1;
    KTPathCorner* m_resultCorner = nullptr;
    std::vector<QFGeoPoint2D> m_resultPoints;
    std::vector<QFGeoPoint2D> m_reversed;
    std::atomic<uint8_t> m_abortFlag{0};
    // Where the last blocked sweep of each heading since Prepare met its line: the cell and the
    // line's place in its list. Headings by the signs of the move's x and y (9).
    struct SweepHint {
        bool valid = false;
        uint32_t row = 0, column = 0, item = 0;
    } m_sweepHints[9];
    // The search's own line lists: the grid's are the main thread's.
    KTGridList<KTGridLine> m_lines;

    // The thread and its requests. The queue's head is the request in service; the thread
    // reads currentRequest and the main thread the result only under the state byte's
    // release and acquire.
    std::vector<RequestPtr> m_requests;
    uint8_t m_priorityClass = 2;
    std::atomic<uint8_t> m_threadState{Stopped};
    KTPathRequest* m_currentRequest = nullptr;
    std::mutex m_lock;
    std::function<void(HookPoint)> m_hook;
    SearchThread m_thread;  // last: it ends before anything it reads goes
};
