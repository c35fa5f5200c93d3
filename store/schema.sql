-- The Kivora database: eight tables, created once by `kivora-tool init`
-- (on a file or, the same statements, on a PostgreSQL server).
-- The program never creates a table; opening a database of an earlier
-- version brings it up to this one (store/SchemaVersion.cpp), the version
-- kept in PRAGMA user_version (on a server: the table M_VERSION).

CREATE TABLE M_SYSTEM (
  CD    INTEGER NOT NULL PRIMARY KEY,
  NUM1  INTEGER,            -- default "do not print the date" flag
  NUM2  INTEGER,            -- default table shape 0..2
  STR1  TEXT,               -- default closing sentence
  STR2  TEXT,               -- default table picture path
  STR3  TEXT                -- default background picture path
);

CREATE TABLE D_HED (
  KANRINO  INTEGER NOT NULL PRIMARY KEY,
  KANRINM  TEXT,
  SINROSEI TEXT,
  SINPUSEI TEXT,
  ENTITLE  TEXT,
  HDATE    TEXT,            -- ISO date YYYY-MM-DD
  SEKIROW  INTEGER,
  SEKICOL1 INTEGER,
  SEKICOL2 INTEGER,
  SEKICOL3 INTEGER,
  SEKICOL4 INTEGER,
  SEKICOL5 INTEGER,
  TLONG    INTEGER,
  BKPATH   TEXT,
  TBLPTN   INTEGER,
  TBLPATH  TEXT,
  PLPATH   TEXT,
  PRNFONT  TEXT,
  ENDSTR   TEXT,
  OPT1     INTEGER,
  OPT2     INTEGER,
  DATEOUT  INTEGER,
  SIKIJO1  TEXT,
  SIKIJO2  TEXT,
  ENSZ     INTEGER,
  HINASZ   INTEGER,
  SEKISZ   INTEGER,
  KATASZ   INTEGER,
  LPOS     INTEGER,
  RPOS     INTEGER,
  ALLTPOS  INTEGER,
  TBLSZ    INTEGER,
  TBLFSZ   INTEGER,
  KEISZ    INTEGER,
  SIKISZ   INTEGER,
  SEATMAX  INTEGER DEFAULT 4, -- seats per table side
  MUKO     INTEGER DEFAULT 0, -- 1: the families' sides are swapped
  REV      INTEGER DEFAULT 0  -- raised by every save: a save of an older one is refused
);

CREATE TABLE D_HINA (
  KANRINO INTEGER NOT NULL PRIMARY KEY,
  SINRONM TEXT,
  SINPUNM TEXT,
  KATA11 TEXT, KATA12 TEXT, NAME1 TEXT, KEISHO1 TEXT,
  KATA21 TEXT, KATA22 TEXT, NAME2 TEXT, KEISHO2 TEXT,
  KATA31 TEXT, KATA32 TEXT, NAME3 TEXT, KEISHO3 TEXT,
  KATA41 TEXT, KATA42 TEXT, NAME4 TEXT, KEISHO4 TEXT
);

CREATE TABLE D_TABLE (
  KANRINO INTEGER NOT NULL,
  KJNNO   INTEGER NOT NULL,
  TBLROW  INTEGER DEFAULT 0,
  TBLCOL  INTEGER DEFAULT 0,
  TBLRL   INTEGER DEFAULT 0,
  SORTNO  INTEGER DEFAULT 0,
  KATA1   TEXT,
  KATA2   TEXT,
  NAME    TEXT,
  KEISHO  TEXT,
  PRIMARY KEY (KANRINO, KJNNO)
);

CREATE TABLE D_TABNM (
  KANRINO INTEGER NOT NULL,
  TBLROW  INTEGER NOT NULL,
  TBLCOL  INTEGER NOT NULL,
  TBLNM   TEXT,
  PRIMARY KEY (KANRINO, TBLROW, TBLCOL)
);

CREATE TABLE D_TABPOS (
  KANRINO INTEGER NOT NULL,
  TBLROW  INTEGER NOT NULL,
  TBLCOL  INTEGER NOT NULL,
  TBLPOS  INTEGER,
  PRIMARY KEY (KANRINO, TBLROW, TBLCOL)
);

-- What the planner knows about a guest; a guest without a row reads as all
-- defaults. Other tools read this table: its columns are a contract.
CREATE TABLE D_ATTR (
  KANRINO INTEGER NOT NULL,
  KJNNO   INTEGER NOT NULL,
  SIDE    INTEGER NOT NULL DEFAULT 0,  -- 0 not set, 1 groom's, 2 bride's
  KANKEI  INTEGER NOT NULL DEFAULT 0,  -- relation in seating rank, 0 not set, 1 主賓 .. 10 両親
  PARTY   INTEGER NOT NULL DEFAULT 0,  -- same number: sit together
  AGE     INTEGER NOT NULL DEFAULT 0,  -- 0 adult, 1 school child, 2 infant, 3 baby
  GIFT    TEXT    NOT NULL DEFAULT '', -- gift pattern, up to 2 bytes
  MEAL    INTEGER NOT NULL DEFAULT 0,  -- 0 normal, 1 child, 2 infant, 3 none
  ALLERGY TEXT    NOT NULL DEFAULT '', -- up to 40 bytes
  CHAIR   INTEGER NOT NULL DEFAULT 0,  -- 0 none, 1 wheelchair, 2 baby chair
  CARFARE INTEGER NOT NULL DEFAULT 0,  -- yen
  LOCKED  INTEGER NOT NULL DEFAULT 0,  -- 1: automatic seating keeps the seat
  NOTE    TEXT    NOT NULL DEFAULT '', -- up to 60 bytes
  PRIMARY KEY (KANRINO, KJNNO)
);

-- Who edits a reception now: taken when an editing form loads it, renewed
-- while the form is open, lapsed two minutes after the last renewal.
CREATE TABLE D_LEASE (
  KANRINO INTEGER NOT NULL PRIMARY KEY,
  TOKEN   TEXT    NOT NULL,  -- the holding program's own
  USERNM  TEXT    NOT NULL,
  MACHINE TEXT    NOT NULL,
  SINCE   TEXT    NOT NULL,  -- UTC YYYY-MM-DD HH:MM:SS by the database's clock
  RENEWED TEXT    NOT NULL
);

INSERT INTO M_SYSTEM (CD, NUM1, NUM2, STR1, STR2, STR3) VALUES (1, 0, 0, NULL, NULL, NULL);
