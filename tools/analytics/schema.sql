-- The game's analytics events, one row per event line as the game sends it (JSONEachRow;
-- fields the table lacks are skipped with input_format_skip_unknown_fields=1, missing ones
-- take their default). A batch sent again after a lost answer inserts its rows again; rows
-- with the same id are merged into one in the background, and a query with FINAL counts each
-- event once at any moment. One statement: the HTTP interface takes one at a time.
CREATE TABLE IF NOT EXISTS events
(
    id String,                   -- "<run id>-<sequence>": unique per event, the same on a resend
    time UInt64,                 -- the device's wall clock, ms since 1970 UTC
    event String,                -- event name ("StartLevel", "FailLevel", "RunEnd", ...)
    label String DEFAULT '',     -- "Level03", a placement, a task name
    value String DEFAULT '',     -- the three-argument form's value
    app String DEFAULT '',       -- "Vireon2"
    player String DEFAULT '',    -- an id kept in the player's data folder
    songTime Float64 DEFAULT 0,  -- run events: the line's clock, song seconds
    percent Float64 DEFAULT 0,   -- run events: share of the song reached, 0 to 100
    day Date MATERIALIZED toDate(intDiv(time, 1000) + 8 * 3600)  -- the game's day (UTC+8)
)
ENGINE = ReplacingMergeTree
PARTITION BY toYYYYMM(day)
ORDER BY id
