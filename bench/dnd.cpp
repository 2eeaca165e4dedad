// Dragging in the connection list of the large user (10,000 landscape services, 2,000 own
// connections), shown offscreen at 1260 x 790:
// - drag_move: one movement of an active drag (target, ghost, highlight, drop line and the
//   repaint it causes) against the floor of a plain mouse move delivered to the same view,
//   in the same run, at the full size and at a tenth of it (flat in the list's size).
//   Goal: <= 3x the floor. Timed is the second movement of a fresh drag; later_ratio reports
//   a movement three further on in the same drag against the same floor.
// - move_in_big_folder: a drop that reorders a folder of 2,000 own connections, with the
//   save and the list rebuild it ends with reported apart.
#include "data/config_store.h"
#include "platform/file_ops.h"
#include "support/startup_fixture.h"
#include "support/timing.h"
#include "support/widget_bench_main.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/connection_list.h"
#include "ui/main/connection_tree.h"
#include "ui/main/list_drag.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kelmarin;

namespace {

using bench::ms_since;

// Pointer events go in where the window system hands them to Qt: the window finds the
// widget under the pointer and delivers to it, for the floor and the drag alike. A move
// sent straight to the viewport would measure nothing for the floor: without mouse
// tracking Qt drops a move with no button held before the view sees it.
int stamp = 0;

void deliver(QWidget* vp, QEvent::Type type, const QPoint& pos, Qt::MouseButtons held, Qt::MouseButton button) {
  QWindow* w = vp->window()->windowHandle();
  const QPoint global = vp->mapToGlobal(pos);
  // Far apart in time: two presses must never make a double click.
  stamp += 1000;
  qt_handleMouseEvent(w, w->mapFromGlobal(global), global, held, button, type, {}, stamp);
}

void send_move(QWidget* vp, const QPoint& pos, Qt::MouseButtons held) {
  deliver(vp, QEvent::MouseMove, pos, held, Qt::NoButton);
}

void send_button(QWidget* vp, QEvent::Type type, const QPoint& pos) {
  deliver(vp, type, pos, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton);
}

// The two timed steps, each a function of its own so that a profiler can single it out.
double timed_move(QWidget* vp, const QPoint& pos, Qt::MouseButtons held) {
  QElapsedTimer t;
  t.start();
  send_move(vp, pos, held);
  QApplication::processEvents();
  return ms_since(t);
}
[[gnu::noinline]] double timed_plain_move(QWidget* vp, const QPoint& pos) { return timed_move(vp, pos, Qt::NoButton); }
[[gnu::noinline]] double timed_drag_move(QWidget* vp, const QPoint& pos) { return timed_move(vp, pos, Qt::LeftButton); }

// Opens the folders above a connection with two sibling connections on either side and
// puts it in the middle, so that the rows two above and two below are drop targets.
QModelIndex centre_a_connection(ConnectionList& list) {
  ConnectionTree* tree = list.tree();
  const ListRows& rows = list.rows();
  for (const ListRow& folder : rows.rows) {
    if (folder.kind != RowKind::Folder || folder.children.size() < 5) continue;
    bool all_connections = true;
    for (size_t k = 0; k < 5; ++k)
      all_connections = all_connections && rows.rows[static_cast<size_t>(folder.children[k])].kind == RowKind::Connection &&
                        rows.rows[static_cast<size_t>(folder.children[k])].children.empty();
    if (!all_connections) continue;
    const int i = folder.children[2];
    for (int p = rows.rows[static_cast<size_t>(i)].parent; p >= 0; p = rows.rows[static_cast<size_t>(p)].parent)
      tree->expand(list.tree_model().index_of(p));
    const QModelIndex at = list.tree_model().index_of(i);
    tree->scrollTo(at, QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    return at;
  }
  return {};
}

void BM_DragMove(benchmark::State& state) {
  bench::FixtureSize size;
  if (state.range(0) == 10) {
    size.services /= 10;
    size.customers /= 10;
    size.own /= 10;
  }
  const bench::FixtureDirs fx(size);
  auto window = bench::open_window_on(fx);
  bench::show_through_first_step(*window);
  ConnectionList& list = *window->parts().list;
  ConnectionTree* tree = list.tree();
  QWidget* vp = tree->viewport();
  const QModelIndex row = centre_a_connection(list);
  if (!row.isValid()) {
    state.SkipWithError("no connection row");
    return;
  }
  const QRect box = *tree->row_box(row);
  const QPoint start(80, box.center().y());
  // Selected and settled before the timing: the details of the row, its reachability check
  // and the rest of the start-up would otherwise land in the first timed movements.
  send_button(vp, QEvent::MouseButtonPress, start);
  send_button(vp, QEvent::MouseButtonRelease, start);
  QTest::qWait(1000);
  // Two points a few rows apart, neither near an edge.
  const QPoint a(120, box.center().y() - 2 * box.height());
  const QPoint b(120, box.center().y() + 2 * box.height());

  double drag = 0, floor = 0, late = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    // The floor: the same movement over the same rows with no button held.
    send_move(vp, flip ? b : a, Qt::NoButton);
    QApplication::processEvents();
    const double f = timed_plain_move(vp, flip ? a : b);

    // A drag under way: started, its line shown at one point; timed is the next movement.
    send_button(vp, QEvent::MouseButtonPress, start);
    send_move(vp, start + QPoint(0, 8), Qt::LeftButton);
    send_move(vp, flip ? b : a, Qt::LeftButton);
    QApplication::processEvents();
    const double d = timed_drag_move(vp, flip ? a : b);
    // Reported beside it: a movement further into the same drag, after the first paints of
    // the ghost and the line have left the caches.
    send_move(vp, flip ? b : a, Qt::LeftButton);
    QApplication::processEvents();
    send_move(vp, flip ? a : b, Qt::LeftButton);
    QApplication::processEvents();
    late += timed_drag_move(vp, flip ? b : a);
    // Ended before the release, which then applies nothing.
    window->parts().drag->end();
    send_button(vp, QEvent::MouseButtonRelease, start);
    QApplication::processEvents();

    state.SetIterationTime(d / 1000.0);
    drag += d;
    floor += f;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(list.rows().rows.size());
  state.counters["move_ms"] = drag / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["ratio"] = drag / std::max(floor, 1e-6);
  state.counters["later_move_ms"] = late / n;
  state.counters["later_ratio"] = late / std::max(floor, 1e-6);
  state.counters["goal_ratio"] = 3;
}
BENCHMARK(BM_DragMove)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MoveInBigFolder(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/kelmarin_data.json";
  {
    ConfigStore s(path);
    Json conns = Json::object();
    for (int i = 0; i < 2000; ++i)
      conns[QStringLiteral("own-%1").arg(i, 4, 10, QLatin1Char('0')).toStdString()] = {
          {"name", QStringLiteral("Own %1").arg(i).toStdString()}, {"sid", "OWN"}, {"folder", "Big"}, {"host", "h"}};
    s.connections() = conns;
    // An empty landscape: without one the first start asks about the settings in a box.
    QFile xml(dir.path() + "/SAPUILandscape.xml");
    if (xml.open(QIODevice::WriteOnly)) xml.write("<Landscape><Services/></Landscape>");
    xml.close();
    s.set_setting("landscape_path", (dir.path() + "/SAPUILandscape.xml").toStdString());
    s.save();
  }
  auto window = std::make_unique<BrenvikApp>(BrenvikApp::open_data(path, platform::real_file_ops(), false));
  bench::show_through_first_step(*window);
  ConnectionList& list = *window->parts().list;
  ListDrag& drag = *window->parts().drag;
  const FolderPath big{QStringLiteral("Big")};

  double whole = 0, save = 0, rebuild = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    // The first member goes after the last, and back again.
    const QStringList& ids = list.model().folder_items.value(big).ids;
    DragSource src{DragSource::Kind::Conn, "C|Big|" + (flip ? ids.first() : ids.last()), {},
                   flip ? ids.first() : ids.last(), false, big};
    const DropTarget target{DropTarget::Type::ConnMove, "C|Big|" + (flip ? ids.last() : ids.first()), flip};
    QElapsedTimer t;
    t.start();
    drag.apply(src, target);
    const double w = ms_since(t);
    t.restart();
    window->persist();
    const double s = ms_since(t);
    t.restart();
    list.refresh_list();
    const double r = ms_since(t);
    state.SetIterationTime(w / 1000.0);
    whole += w;
    save += s;
    rebuild += r;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["drop_ms"] = whole / n;
  state.counters["save_ms"] = save / n;
  state.counters["rebuild_ms"] = rebuild / n;
}
BENCHMARK(BM_MoveInBigFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::run_widget_benchmarks(argc, argv); }
