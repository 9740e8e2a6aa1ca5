-- Base tables of szamla_fp_5_0_0_2018_utf8.db.
--
-- Conventions the data layer relies on:
--   * Text columns are VARCHAR(width), the width counted in characters. The data layer
--     reads the width from here and holds up to 4 bytes of UTF-8 per character; SQLite
--     itself enforces nothing.
--   * TEXT is a long text (memo) without a width.
--   * DATE values are ISO text "YYYY-MM-DD".
--   * BOOLEAN values are 0/1.
--   * DOUBLE is a double-precision float, INTEGER a (64-bit) integer.
--   * Every table has an id INTEGER PRIMARY KEY AUTOINCREMENT; rows are addressed by it.
--
-- The program adds mszkifej.bank and ugyfelek.ertek/keszlet/brutto_ertek itself at
-- start-up (ALTER TABLE), and creates the PTGSZLAH work tables (bizfej_work,
-- system_ptgszla, system_penzatv) on demand, so none of them is here.

-- Settings: one row, written by start-up when the table is empty.
CREATE TABLE system (
    AKTEV        VARCHAR(4),
    AKTHO        VARCHAR(2),
    TULAJDONOS   VARCHAR(50),
    ADOSZAM      VARCHAR(11),
    CIM          VARCHAR(40),
    BANK         VARCHAR(40),
    SZAMLASZAM   VARCHAR(5),
    VAROS        VARCHAR(20),
    IRSZAM       VARCHAR(4),
    BDENEV       VARCHAR(20),
    BDEUTVONAL   VARCHAR(40),
    ALAIRAS      VARCHAR(40),
    SZ_SZOVEG    TEXT,
    K_SZOVEG     TEXT,
    JELSZO       VARCHAR(8),
    TULAJDON1    VARCHAR(50),
    PELDANYSZ    INTEGER,
    NET_UTVONA   VARCHAR(100),
    LOK_UTVONA   VARCHAR(100),
    telefon      VARCHAR(45),
    fax          VARCHAR(45),
    web          VARCHAR(45),
    email        VARCHAR(45),
    szoveg1      VARCHAR(15),
    eubank       VARCHAR(45),
    iban_code    VARCHAR(45),
    swiftkod     VARCHAR(45),
    euadoszam    VARCHAR(15),
    telephelykod VARCHAR(3),
    kelllogo     BOOLEAN,
    kellsound    BOOLEAN,
    kelljelszo   BOOLEAN,
    kellkeses    BOOLEAN,
    kellszoveg   BOOLEAN,
    leporello    BOOLEAN,
    logika1      BOOLEAN,
    logika2      BOOLEAN,
    logika3      BOOLEAN,
    logika4      BOOLEAN,
    logika5      BOOLEAN,
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    R_irszam     VARCHAR(4),
    r_varos      VARCHAR(45),
    r_kerulet    VARCHAR(8),
    r_cimnev     VARCHAR(45),
    r_jelleg     VARCHAR(20),
    r_hazszam    VARCHAR(20),
    r_epulet     VARCHAR(5),
    r_lepcsohaz  VARCHAR(5),
    r_szint      VARCHAR(5),
    r_ajto       VARCHAR(5),
    kisadozo     BOOLEAN,
    vallalkozo   BOOLEAN,
    nyilv_szam   VARCHAR(10),
    cegj_szam    VARCHAR(20)
);

-- Products and billable activities.
CREATE TABLE cikktorzs (
    KOD           VARCHAR(5),
    NEV           VARCHAR(60),
    SZURO         INTEGER,
    AFA           VARCHAR(2),     -- VAT rate as digits, e.g. '27'
    KESZLET       DOUBLE,         -- minimum sale quantity
    BESZAR        DOUBLE,
    ELADAR        DOUBLE,         -- net sale unit price in forint
    ITJSZTJ       VARCHAR(12),
    MEGYSEG       VARCHAR(5),
    OKESZLET      DOUBLE,
    SZAM          DOUBLE,
    OERTEK        DOUBLE,
    EGYSEGAR      DOUBLE,
    MAXBESZAR     DOUBLE,
    BIZOMANYOS    DOUBLE,
    BRUTTO_ELADAR DOUBLE,
    UTBESZAR      DOUBLE,
    ERTEK         DOUBLE,         -- scratch value of the product turnover report
    VONALKOD      VARCHAR(15),
    VONALKOD2     VARCHAR(15),
    VONALKOD3     VARCHAR(15),
    VONALKOD4     VARCHAR(15),
    VONALKOD5     VARCHAR(15),
    INFORMACIO    TEXT,
    id            INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_cikktorzs_kod ON cikktorzs (KOD);
CREATE INDEX ix_cikktorzs_vonalkod ON cikktorzs (VONALKOD);

-- Customers. ertek, keszlet and brutto_ertek are added by start-up.
CREATE TABLE ugyfelek (
    KOD         VARCHAR(5),
    NEV1        VARCHAR(80),
    NEV2        VARCHAR(80),
    IRSZAM      VARCHAR(4),
    VAROS       VARCHAR(20),
    CIM         VARCHAR(80),
    r_kerulet   VARCHAR(20),
    r_cimnev    VARCHAR(20),
    r_jelleg    VARCHAR(20),
    r_hazszam   VARCHAR(20),
    r_epulet    VARCHAR(20),
    r_lepcsohaz VARCHAR(20),
    r_szint     VARCHAR(20),
    r_ajto      VARCHAR(20),
    TELEFON     VARCHAR(15),
    TELEFAX     VARCHAR(15),
    ADOSZAM     VARCHAR(20),
    FIZMOD      VARCHAR(20),
    BANK        VARCHAR(50),
    ATUT_HAT    INTEGER,          -- payment term in days
    KEDVEZMENY  VARCHAR(2),
    INFORMACIO  TEXT,
    r_irszam    VARCHAR(4),
    r_varos     VARCHAR(45),
    -- carried over from earlier editions
    TAVOLSAG    DOUBLE,
    PENZ_INTEZ  VARCHAR(40),
    SZAMLASZAM  VARCHAR(30),
    F_KOD       INTEGER,
    SZURO       INTEGER,
    utca        VARCHAR(45),
    hazszam     VARCHAR(20),
    epulet      VARCHAR(5),
    ajto        VARCHAR(5),
    orszagkod   VARCHAR(2),       -- country code for the invoice XML; empty means HU
    id          INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_ugyfelek_kod ON ugyfelek (KOD);

-- Product classification codes.
CREATE TABLE itjsztj (
    KOD        VARCHAR(16),
    NEV        VARCHAR(40),
    INFORMACIO TEXT,
    SZURO      BOOLEAN,
    FKOD       DOUBLE,
    id         INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_itjsztj_kod ON itjsztj (KOD);

-- Towns and their postcodes.
CREATE TABLE varosok (
    KOD        VARCHAR(4),        -- postcode
    NEV        VARCHAR(25),
    SKOD       VARCHAR(3),
    TAVOLSAG   INTEGER,
    F_KOD      INTEGER,
    SZURO      INTEGER,
    INFORMACIO TEXT,
    id         INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_varosok_kod ON varosok (KOD);

-- Name-day calendar, one row per day, KOD is 'MM.DD'.
CREATE TABLE naptar1 (
    KOD        VARCHAR(5),
    NEV        VARCHAR(25),
    INFORMACIO TEXT,
    SZURO      BOOLEAN,
    id         INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_naptar1_kod ON naptar1 (KOD);

-- Sound effects, looked up by KOD.
CREATE TABLE hang (
    KOD      VARCHAR(8),
    NEV      VARCHAR(40),
    HANGFILE VARCHAR(60),         -- relative to the working directory
    HANGERO  DOUBLE,
    id       INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_hang_kod ON hang (KOD);

-- Forint invoice headers. bank is added by start-up.
CREATE TABLE mszkifej (
    KOD              VARCHAR(10),  -- invoice number, year-nnnnn
    NEV              VARCHAR(1),
    AVKOD            VARCHAR(5),
    UIKOD            VARCHAR(3),
    EGYEDIVEVO       INTEGER,
    BIZSZAM          VARCHAR(10),
    AFA_ERTEK        DOUBLE,
    SZAMLFT          DOUBLE,
    KEDVEZMENY       DOUBLE,
    POTL_FT          DOUBLE,       -- print counter
    POTL_NKELL       INTEGER,
    POTL_DATUM       DATE,
    FIZMOD           VARCHAR(10),
    RENDMOD          VARCHAR(40),
    DRENDNEV         VARCHAR(10),
    DCSEKKSZAM       VARCHAR(15),
    SZLSZAM          VARCHAR(10),
    F_KOD            INTEGER,
    SZURO            INTEGER,
    TELJESITVE       DATE,         -- payment date
    LEZARVA          VARCHAR(1),
    STORNO           VARCHAR(10),
    AVNEV1           VARCHAR(80),
    AVCIM            VARCHAR(25),
    AVIRSZAM         VARCHAR(4),
    MEGJEGYZES       TEXT,
    NY_PELDANY       INTEGER,
    CTELJESITVE      VARCHAR(10),
    AVNEV2           VARCHAR(80),
    AVVAROS          VARCHAR(80),
    AVADOSZAM        VARCHAR(13),
    DATUM            DATE,
    TELJ_DAT         DATE,
    FIZ_HAT          DATE,
    CDATUM           VARCHAR(11),
    CFIZ_HAT         VARCHAR(11),
    CTELJ_DAT        VARCHAR(11),
    MINDOSSZESEN     DOUBLE,
    ALAP0            DOUBLE,
    ALAP5            DOUBLE,
    ALAP18           DOUBLE,
    ALAP27           DOUBLE,
    afa0             DOUBLE,
    afa5             DOUBLE,
    afa18            DOUBLE,
    afa27            DOUBLE,
    ossz0            DOUBLE,
    ossz5            DOUBLE,
    ossz18           DOUBLE,
    ossz27           DOUBLE,
    cteljesitve_jelz VARCHAR(1),
    kerekites        DOUBLE,
    STELJESITVE      VARCHAR(11),
    id               INTEGER PRIMARY KEY AUTOINCREMENT,
    devizakod        VARCHAR(5),
    arfolyam         DOUBLE,
    kod_hosszu       VARCHAR(25),
    r_irszam         VARCHAR(4),
    r_varos          VARCHAR(45),
    r_kerulet        VARCHAR(8),
    r_cimnev         VARCHAR(45),
    r_jelleg         VARCHAR(20),
    r_hazszam        VARCHAR(20),
    r_epulet         VARCHAR(5),
    r_lepcsohaz      VARCHAR(5),
    r_szint          VARCHAR(5),
    r_ajto           VARCHAR(5),
    lezar_dat        VARCHAR(25),  -- closing time as date-time text
    nav_status       VARCHAR(15),
    siker_bek        VARCHAR(25),  -- time of the successful online report
    kiolv_dat        VARCHAR(25),
    navnekmo         VARCHAR(15)
);
CREATE INDEX ix_mszkifej_kod ON mszkifej (KOD);

-- Forint invoice items, ordered by id within an invoice.
CREATE TABLE mktet (
    KOD          VARCHAR(10),
    NEV          VARCHAR(50),
    ITJ          VARCHAR(15),
    RAKKOD       VARCHAR(3),
    AVKOD        VARCHAR(5),
    GYARTO       VARCHAR(2),
    SZALLITO     VARCHAR(3),
    SORSZAM      VARCHAR(5),
    KESZLET      DOUBLE,           -- quantity
    BESZAR       DOUBLE,
    EGYSEGAR     DOUBLE,
    VEVOKOD      VARCHAR(3),
    AFA          DOUBLE,
    DOLGOZO1     VARCHAR(3),
    DOLGOZO2     VARCHAR(3),
    DOLGOZO3     VARCHAR(3),
    SZAZALEK1    DOUBLE,
    SZAZALEK2    DOUBLE,
    SZAZALEK3    DOUBLE,
    EGYEDIVEVO   INTEGER,
    DATUM        DATE,
    MEGYSEG      VARCHAR(5),
    CIKKSZAM     VARCHAR(5),
    SZURO        INTEGER,
    AFAERTEK     DOUBLE,
    ertek        DOUBLE,
    brutto_ertek DOUBLE,
    cafa         VARCHAR(3),
    id           INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_mktet_kod ON mktet (KOD);
CREATE INDEX ix_mktet_cikkszam ON mktet (CIKKSZAM);

-- Foreign-currency invoice headers: the forint layout with its own widths and
-- currency, rate, language and bank columns.
CREATE TABLE mszkifej_deviza (
    KOD             VARCHAR(10),
    NEV             VARCHAR(1),
    AVKOD           VARCHAR(5),
    UIKOD           VARCHAR(3),
    EGYEDIVEVO      BOOLEAN,
    BIZSZAM         VARCHAR(20),
    AFA_ERTEK       DOUBLE,
    SZAMLFT         DOUBLE,
    KEDVEZMENY      DOUBLE,
    POTL_FT         DOUBLE,
    POTL_NKELL      INTEGER,
    FIZMOD          VARCHAR(20),
    RENDMOD         VARCHAR(40),
    RENDNEV         VARCHAR(20),
    DCSEKKSZAM      VARCHAR(20),
    SZLSZAM         VARCHAR(20),
    FKOD            DOUBLE,
    SZURO           INTEGER,
    TELJESITVE      DATE,
    LEZARVA         VARCHAR(1),
    STORNO          VARCHAR(10),
    AVNEV1          VARCHAR(80),
    AVCIM           VARCHAR(50),
    AVIRSZAM        VARCHAR(6),
    MEGJEGYZES      TEXT,
    NY_PLDANY       DOUBLE,
    cteljesitve     VARCHAR(1),
    AVNEV2          VARCHAR(80),
    AVVAROS         VARCHAR(30),
    AVADOSZAM       VARCHAR(20),
    DATUM           DATE,
    TELJ_DAT        DATE,
    FIZ_HAT         DATE,
    CDATUM          VARCHAR(11),
    CFIZ_HAT        VARCHAR(11),
    CTELJ_DAT       VARCHAR(11),
    MINDOSSZESEN    DOUBLE,
    ALAP0           DOUBLE,
    ALAP5           DOUBLE,
    ALAP18          DOUBLE,
    ALAP27          DOUBLE,
    afa0            DOUBLE,
    afa5            DOUBLE,
    afa18           DOUBLE,
    afa27           DOUBLE,
    ossz0           DOUBLE,
    ossz5           DOUBLE,
    ossz18          DOUBLE,
    ossz27          DOUBLE,
    STELJESITV      VARCHAR(12),
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    DEVIZAKOD       VARCHAR(6),
    ARFOLYAM        DOUBLE,        -- forints per unit of the currency
    kod_hosszu      VARCHAR(25),
    r_irszam        VARCHAR(4),
    r_varos         VARCHAR(45),
    r_kerulet       VARCHAR(45),
    r_cimnev        VARCHAR(45),
    r_jelleg        VARCHAR(20),
    r_hazszam       VARCHAR(20),
    r_epulet        VARCHAR(5),
    r_lepcsohaz     VARCHAR(5),
    r_szint         VARCHAR(5),
    r_ajto          VARCHAR(5),
    lezar_dat       VARCHAR(25),
    nav_status      VARCHAR(15),
    siker_bek       VARCHAR(25),
    kiolv_dat       VARCHAR(25),
    navnekmo        VARCHAR(15),
    BANK            VARCHAR(50),
    NYELV           VARCHAR(20),
    brutto_ertek    DOUBLE,
    szamlft_ft      DOUBLE,
    afa_ertek_ft    DOUBLE,
    brutto_ertek_ft DOUBLE
);
CREATE INDEX ix_mszkifej_deviza_kod ON mszkifej_deviza (KOD);

-- Foreign-currency invoice items; DATUM is a date text 'yyyy.mm.dd' here.
CREATE TABLE mktet_deviza (
    KOD          VARCHAR(10),
    NEV          VARCHAR(50),
    ITJ          VARCHAR(20),
    RAKKOD       VARCHAR(3),
    AVKOD        VARCHAR(5),
    GYARTO       VARCHAR(2),
    SZALLITO     VARCHAR(3),
    SORSZAM      VARCHAR(5),
    KESZLET      DOUBLE,
    BESZAR       DOUBLE,
    EGYSEGAR     DOUBLE,
    VEVOKOD      VARCHAR(3),
    AFA          DOUBLE,
    DOLGOZO1     VARCHAR(3),
    DOLGOZO2     VARCHAR(3),
    DOLGOZO3     VARCHAR(3),
    SZAZALEK1    DOUBLE,
    SZAZALEK2    DOUBLE,
    SZAZALEK3    DOUBLE,
    EGYEDIVEVO   INTEGER,
    DATUM        VARCHAR(12),
    MEGYSEG      VARCHAR(20),
    CIKKSZAM     VARCHAR(5),
    SZURO        INTEGER,
    AFAERTEK     DOUBLE,
    ertek        DOUBLE,
    brutto_ertek DOUBLE,
    cafa         VARCHAR(3),
    KEDVEZMENY   DOUBLE,
    TELADADAR    DOUBLE,
    TELJ_DAT     VARCHAR(12),
    FIZHAT       VARCHAR(12),
    VONALKOD     VARCHAR(20),
    id           INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX ix_mktet_deviza_kod ON mktet_deviza (KOD);
CREATE INDEX ix_mktet_deviza_cikkszam ON mktet_deviza (CIKKSZAM);

-- Print parameters: one row appended per print or preview.
CREATE TABLE ptabla (
    SOR1     VARCHAR(180),
    SOR2     VARCHAR(180),
    SOR3     VARCHAR(180),
    SOR4     VARCHAR(180),
    SOR5     VARCHAR(180),
    SOR6     VARCHAR(180),
    SOR7     VARCHAR(180),
    SOR8     VARCHAR(180),
    SOR9     VARCHAR(180),
    SZAM1    DOUBLE,
    SZAM2    DOUBLE,
    SZAM3    DOUBLE,
    SZAM4    DOUBLE,
    SZAM5    DOUBLE,
    SZAM6    DOUBLE,
    SZAM7    DOUBLE,
    SZAM8    DOUBLE,
    SZAM9    DOUBLE,
    MEMO1    TEXT,
    MEMO2    TEXT,
    MEMO3    TEXT,
    MEMO4    TEXT,
    MEMO5    TEXT,
    MEMO6    TEXT,
    MEMO7    TEXT,
    MEMO8    TEXT,
    MEMO9    TEXT,
    LOGIKA1  BOOLEAN,
    LOGIKA2  BOOLEAN,
    LOGIKA3  BOOLEAN,
    LOGIKA4  BOOLEAN,
    LOGIKA5  BOOLEAN,
    LOGIKA6  BOOLEAN,
    LOGIKA7  BOOLEAN,
    LOGIKA8  BOOLEAN,
    LOGIKA9  BOOLEAN,
    id       INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Online reports, one row per invoice key 'year-nnnnn/SERIES'.
CREATE TABLE nav_online_szamlak (
    id                   INTEGER PRIMARY KEY AUTOINCREMENT,
    szamlaszam           VARCHAR(15),
    szamla_valid         VARCHAR(15),
    crcszam              VARCHAR(15),
    bekuldes_kezdete     VARCHAR(19),
    tokenexchange        VARCHAR(100),
    live_connect_start   VARCHAR(19),
    live_connect_end     VARCHAR(19),
    tranzakction_id      VARCHAR(12),
    result_kod           VARCHAR(45),
    result_message       VARCHAR(45),
    szamla_lezarva       DATE,      -- unused
    szamla_valid_hibakod VARCHAR(5),
    szamla_value_hibanev VARCHAR(160),
    requestid            VARCHAR(18),
    last_result_time     VARCHAR(19),
    lezaras_idopontja    VARCHAR(25),
    timestamp            VARCHAR(30),
    mindosszesen_ft      DOUBLE,
    afa_ertek_ft         DOUBLE,
    avkod                VARCHAR(5),
    avnev                VARCHAR(45),
    szamlalo             INTEGER
);
CREATE INDEX ix_nav_online_szamlak_szamlaszam ON nav_online_szamlak (szamlaszam);

-- Technical user of the online invoice service; the row with the highest id counts.
CREATE TABLE nav_tech_user (
    id                   INTEGER PRIMARY KEY AUTOINCREMENT,
    techn_user_name      VARCHAR(45),
    techn_user_password  VARCHAR(45),
    techn_user_signkey   VARCHAR(45),
    techn_user_changekey VARCHAR(45),
    informacio           TEXT
);

-- Colours as colour texts; only SZIN01..SZIN09 are used.
CREATE TABLE szinek (
    SZIN01 VARCHAR(12),
    SZIN02 VARCHAR(12),
    SZIN03 VARCHAR(12),
    SZIN04 VARCHAR(12),
    SZIN05 VARCHAR(12),
    SZIN06 VARCHAR(12),
    SZIN07 VARCHAR(12),
    SZIN08 VARCHAR(12),
    SZIN09 VARCHAR(12),
    SZIN10 VARCHAR(12),
    SZIN11 VARCHAR(12),
    SZIN12 VARCHAR(12),
    SZIN13 VARCHAR(12),
    SZIN14 VARCHAR(12),
    SZIN15 VARCHAR(12),
    SZIN16 VARCHAR(12),
    SZIN17 VARCHAR(12),
    SZIN18 VARCHAR(12),
    SZIN19 VARCHAR(12),
    SZIN20 VARCHAR(12),
    SZIN21 VARCHAR(12),
    SZIN22 VARCHAR(12),
    SZIN23 VARCHAR(12),
    SZIN24 VARCHAR(12),
    SZIN25 VARCHAR(12),
    id     INTEGER PRIMARY KEY AUTOINCREMENT  -- row address for the data layer
);

-- Tables kept for older editions; nothing reads or writes them.

-- No columns are known for these; they hold only the row id.
CREATE TABLE kulbefej (
    id INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE TABLE kbtet (
    id INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Work copy of kbtet.
CREATE TABLE kbtet_work (
    id INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Work copy of mktet.
CREATE TABLE mktet_work (
    KOD          VARCHAR(10),
    NEV          VARCHAR(50),
    ITJ          VARCHAR(15),
    RAKKOD       VARCHAR(3),
    AVKOD        VARCHAR(5),
    GYARTO       VARCHAR(2),
    SZALLITO     VARCHAR(3),
    SORSZAM      VARCHAR(5),
    KESZLET      DOUBLE,
    BESZAR       DOUBLE,
    EGYSEGAR     DOUBLE,
    VEVOKOD      VARCHAR(3),
    AFA          DOUBLE,
    DOLGOZO1     VARCHAR(3),
    DOLGOZO2     VARCHAR(3),
    DOLGOZO3     VARCHAR(3),
    SZAZALEK1    DOUBLE,
    SZAZALEK2    DOUBLE,
    SZAZALEK3    DOUBLE,
    EGYEDIVEVO   INTEGER,
    DATUM        DATE,
    MEGYSEG      VARCHAR(5),
    CIKKSZAM     VARCHAR(5),
    SZURO        INTEGER,
    AFAERTEK     DOUBLE,
    ertek        DOUBLE,
    brutto_ertek DOUBLE,
    cafa         VARCHAR(3),
    id           INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Work copy of mktet_deviza.
CREATE TABLE mktet_deviza_work (
    KOD          VARCHAR(10),
    NEV          VARCHAR(50),
    ITJ          VARCHAR(20),
    RAKKOD       VARCHAR(3),
    AVKOD        VARCHAR(5),
    GYARTO       VARCHAR(2),
    SZALLITO     VARCHAR(3),
    SORSZAM      VARCHAR(5),
    KESZLET      DOUBLE,
    BESZAR       DOUBLE,
    EGYSEGAR     DOUBLE,
    VEVOKOD      VARCHAR(3),
    AFA          DOUBLE,
    DOLGOZO1     VARCHAR(3),
    DOLGOZO2     VARCHAR(3),
    DOLGOZO3     VARCHAR(3),
    SZAZALEK1    DOUBLE,
    SZAZALEK2    DOUBLE,
    SZAZALEK3    DOUBLE,
    EGYEDIVEVO   INTEGER,
    DATUM        VARCHAR(12),
    MEGYSEG      VARCHAR(20),
    CIKKSZAM     VARCHAR(5),
    SZURO        INTEGER,
    AFAERTEK     DOUBLE,
    ertek        DOUBLE,
    brutto_ertek DOUBLE,
    cafa         VARCHAR(3),
    KEDVEZMENY   DOUBLE,
    TELADADAR    DOUBLE,
    TELJ_DAT     VARCHAR(12),
    FIZHAT       VARCHAR(12),
    VONALKOD     VARCHAR(20),
    id           INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Sales card lines, the same fields as the card's forg100.dbf work file.
CREATE TABLE forg100 (
    KOD        VARCHAR(10),
    IDOKOD     VARCHAR(13),
    DATUM      VARCHAR(12),
    MOZGASNEM  VARCHAR(3),
    MOZGASNEV  VARCHAR(20),
    VEVOKOD    VARCHAR(5),
    VEVONEV    VARCHAR(40),
    BE_KESZLET DOUBLE,
    KI_KESZLET DOUBLE,
    BEEGYSEGAR DOUBLE,
    KIEGYSEGAR DOUBLE,
    EGYENLEGME DOUBLE,
    EGYENLEGFT DOUBLE,
    id         INTEGER PRIMARY KEY AUTOINCREMENT  -- row address for the data layer
);
