#pragma once
#include "core/model/dialogs.h"
#include "core/model/parameter_table.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <optional>
#include <vector>

// The link to the controller: what the connection window and its timers share.
struct LinkState {
    int controller_variant = 1;
    int transfer_count = 512;
    int start_address = 0x0C00;
    QString port_name;
    bool port_chosen = false;
    bool online_mode = false;
    bool device_connected = false;
    bool transfer_running = false;
    // "sp" went out and no "ru" since. The tests watch it; the link itself goes by
    // may_be_stopped.
    bool device_stopped = false;
    bool run_sent = false;
    // "sp" went out, and no "ru" since on a line that has answered after it: the KEL may
    // still be stopped, and the next connect starts it.
    bool may_be_stopped = false;
    int transfer_offset = 0;
    int transfer_address = 0;
    int retry_count = 0;
    int resend_count = 0;
    int connect_ticks = 0;
    int expected_rx_length = 0;
    std::array<int, kTableRows> upload_value_array{};
    QString baud_text = "38400";
    QByteArray rx_text;
    QString rx_hex_buffer;
    int rx_hex_length = 0;
    QByteArray last_read_frame;
    QByteArray last_write_frame;

    // What a load resets: no transfer, nothing half received.
    void reset_transfer();
};

// The one state object of the program. Every window gets it at construction; the
// names are those the rest of the program speaks of.
class AppState : public QObject {
    Q_OBJECT
public:
    static constexpr int max_devices = 24;  // device loops stop before this index

    explicit AppState(Dialogs& dialogs, QObject* parent = nullptr);

    Dialogs& dialogs;

    ParameterTable grid1;
    Baseline grid2;
    int row_count = 513;
    bool skip_limit_check = false;

    // Entries 1..25; index 0 is unused so device numbers index directly.
    std::array<ProjectDevice, 26> project_devices;
    std::array<DeviceTable, 26> device_tables;
    int current_device = 1;
    int grid_device = 1;
    int device_count = 0;
    bool project_mode = false;
    QString project_folder;
    QString save_as_folder;

    QString start_dir;
    QString parameter_file_path;
    QString save_file_path;
    QString stored_device_name = "KELxxx";
    bool file_loaded = false;
    // The last load passed the validity test of the four descriptions.
    bool source_valid = false;
    bool overview_built = false;

    int selected_consumer = 1;
    int selected_can = 0;
    // The word the bit-mask editors work on; pages use it as scratch for words of their own.
    int bit_mask_value = 0;
    int can_page_base = 1;

    // The page shown now and the position all pages share.
    QString actual_page_name;
    QPointer<QObject> actual_page_form;
    int Paleft = 0;
    int Patop = 0;
    int menu_scroll_position = 0;
    int menu_highlight_font_size = 24;
    int menu_idle_font_size = 16;

    // The diary: its lines, the number of the parameter of the last line ("0" at start)
    // and the device that line was booked to.
    QStringList diary;
    QString Edit1 = "0";
    int last_line_device = 1;
    // The device chosen in the diary's device chooser (its index + 1); operations that
    // switch through the devices return to it.
    int chosen_device = 1;

    // The change tracker: first tick 1000 ms after its first start, then every 500 ms.
    QTimer Timer3;
    void start_tracker();

    LinkState link;

    // Converts decimal or "$"-hexadecimal text; on failure shows the conversion error and
    // gives nothing, so the caller ends the operation.
    std::optional<int> to_integer(const QString& text);
    // The same for a text of parameter n (its value or a limit): the error names it.
    std::optional<int> to_integer(int n, const QString& text);

    // The one routine through which pages write a typed or toggled value. Returns 0.
    int store_parameter_value(const QString& text, int n, bool hex);
    // What the store makes of a text: whether column 2 takes it and as what, the box that
    // refuses or reports it (empty: none), and whether the limit check of the row follows.
    struct StoreVerdict {
        bool stores = false;
        QString text;
        QString message;
        bool checks_limits = false;
    };
    // store_parameter_value without its boxes and its limit check, which are the caller's.
    StoreVerdict store_quietly(const QString& text, int n, bool hex);
    // The characters of a decimal text; the store shows the message that refuses it.
    static bool is_valid_decimal(const QString& text);
    static bool is_valid_hex(const QString& text);
    // What the hex path reports of a text that is no hexadecimal word.
    static QString invalid_hex_report(const QString& text);
    static QString upper_case_hex(const QString& text);
    void check_parameter_limits(int n);
    void copy_device_to_grid(int d);
    // Device d's values as a save would write them now: row by row the value of each row
    // that holds a parameter, the empty text for the others.
    QStringList values_to_save(int d) const;
    // Its file holds them now: it was just loaded or written.
    void note_file_holds_values(int d);
    // Whether device d holds values its file does not: changes a save would keep, none
    // when every value is back at what the file holds.
    bool holds_unsaved_values(int d) const;
    // Whether row n of the shown device holds a value somebody gave (the file, or the
    // controller through a take-over), within the rows the loaded file reaches. Pages and
    // the list show "n.a." over any other row and take nothing into it; an upload that
    // would send one refuses.
    bool row_given(int n) const { return n >= 1 && n <= row_count && grid1.given(n); }
    // Whether row n takes typing and clicks: a row somebody gave that a save writes. A row
    // the controller filled by a take-over, where the loaded file has no line, shows the
    // controller's value but takes nothing, since no save could keep what was typed (the
    // file would need limits nobody gave). Before any load nothing is restricted.
    bool row_editable(int n) const { return row_given(n) && (!file_loaded || grid1.holds_limits(n)); }

    // Rows that a field's typed entry has written while it is still being typed, once per
    // entry: the tracker books them only after it has ended, so an entry that ends refused
    // and is put back books nothing.
    QList<int> rows_in_entry;

    // The person's acts on the rows of the device the table holds: a typed entry that ended
    // taken, a click that stored (a bit, a choice, the device type, a bit-mask editor's
    // write-back), a write into several devices. Each gets the next number, so what came
    // after a moment can be told (the take-over at connect leaves the rows acted on after its
    // question was answered). A load of the device forgets its acts.
    void note_act(int n);
    // The number of the last act on row n of the device shown; 0 for none.
    quint64 last_act(int n) const;
    // The number of the latest act of all.
    quint64 acts() const { return acts_; }

    // A field's typed entry, still open: it was typed against the device shown, so it ends
    // (with its boxes) before the table leaves that device.
    class OpenEntry {
    public:
        virtual void end_now() = 0;

    protected:
        ~OpenEntry() = default;
    };
    // Those open now, the first opened first; each takes itself out when it is gone.
    QList<OpenEntry*> open_entries;

    // Name of the device edits are booked to.
    QString current_device_name() const;

signals:
    // A load finished its validity test; windows enable or disable what it governs.
    void source_checked(bool valid);
    // store_parameter_value wrote row n: one signal per store, so a click that stores a
    // word in several steps can be followed step by step.
    void value_stored(int n, const QString& text);
    // switch_device brought device n into the table.
    void device_switched(int n);
    // The diary's lines changed.
    void diary_changed();
    // The tracker added a line: the diary's "Par. Changed!" panel shows and blinks.
    void diary_line_added();

private:
    quint64 acts_ = 0;
    // By device (1..25) and row.
    std::vector<quint64> row_acts_;
};
