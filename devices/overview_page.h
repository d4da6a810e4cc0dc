#pragma once
#include "core/form.h"
#include "devices/bb_frame.h"

#include <QFrame>
#include <QLine>
#include <QPointer>

// A free end of a line on the overview: a red square centred where the line ends. It
// grows when the pointer passes over it, and a click shows where the line ends.
class TGraphic_point : public QFrame {
    Q_OBJECT
public:
    explicit TGraphic_point(QWidget* page);
    QPoint point_position;  // where the line ends
    QPoint start_position;  // where that line started
    const QPoint half_size{10, 10};

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

// The project overview: one frame per device on a grid, dragged about, connected by red
// lines drawn with the line tool, and edited through each frame's popup. Nothing of the
// diagram is stored; a build after a project load replaces it.
class TOverviewform : public Form {
    Q_OBJECT
public:
    explicit TOverviewform(App& app);

    // The frames of the loaded project, laid out anew; every earlier frame, point and line
    // goes. Reads every device without switching the table.
    void build_page();
    // Every frame shows its device's values again; a device added since gets its frame.
    void actualize_page();
    // Builds after a project load, refreshes otherwise.
    void form_activate() override;
    // The frames of a page built already show their devices' values again.
    void refill_values() override;
    void Home();

    // One click of the line tool: at a frame's connection point, or at a free point.
    void set_line(QPoint at, Tbb_frame* frame);
    void set_line(QPoint at, TGraphic_point* point);
    // A free point centred at at, named "p" + point_counter.
    TGraphic_point* set_connection_point(QPoint at);

    // The frame of device d (1-based), nullptr when it has none.
    Tbb_frame* frame(int d) const;
    const QVector<Tbb_frame*>& frames() const { return frames_; }
    QList<TGraphic_point*> points() const;
    // What the page draws: the strokes of the line tool since it was last shown, then the
    // line of every frame that has a peer.
    QVector<QLine> drawn_lines() const;

    // The line tool.
    bool line_ready = false;
    bool line_armed = false;
    bool line_in_progress = false;
    QPoint line_start, line_end, band_end;
    QString line_start_name, line_end_name;
    int point_counter = 0;

    ClickLabel* Label3 = nullptr;  // "Home"
    QWidget* Shape1 = nullptr;     // its grey rounded box
    // Start x and y, end x and y of the last line; the first two also a dragged frame's place.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* point = nullptr;
    QLabel* Image1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum class End { Up, ConnectionPoint };
    void set_line(QPoint at, End kind, const QString& name, Tbb_frame* frame, TGraphic_point* point);
    void rubber_band(QPoint pointer);
    void page_pressed(QPoint at);
    Tbb_frame* make_frame(int d, bool report);
    void place(Tbb_frame* f);
    void clear_diagram();
    void show_number(QLabel* label, int value);

    QVector<Tbb_frame*> frames_;  // index d - 1
    QList<QPointer<TGraphic_point>> points_;
    QVector<QLine> strokes_;  // drawn by the line tool since the page was shown
    int band_ = -1;           // the rubber band among the strokes
    QPoint pen_;              // where the next stroke of a line starts
    QPointer<Tbb_frame> start_frame_;
    int column_ = 0, row_ = 0;  // the grid place of the last frame
    int build_ = 0;             // frames of an earlier build may not write
    bool activated_this_showing_ = false;
};
