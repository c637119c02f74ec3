-- Tables of the suite that the physical-locations module and its framework read and write.
-- Portable SQL: the same script runs on SQLite and PostgreSQL (BLOB becomes BYTEA there).
-- Audit columns: ACT_USUA user code of the last change, ACT_HORA its time, ACT_ESTA "A" added /
-- "M" modified. Company key: COD_EMPR.

-- ---------------------------------------------------------------------------------------------
-- Companies, users and their rights
-- ---------------------------------------------------------------------------------------------

-- Companies: header of reports (name, tax id, logo), country, default flag and the currency words
-- used when amounts are written out in letters.
CREATE TABLE GN_EMPRE (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  INI_EMPR CHAR(10),
  NOM_EMPR CHAR(80) NOT NULL,
  NIT_EMPR DOUBLE PRECISION,
  PAI_EMPR SMALLINT,
  DIR_EMPR VARCHAR(100),
  TEL_EMPR VARCHAR(30),
  EMP_DEFA CHAR(1),
  BMP_REPO BLOB,
  UNI_DADE VARCHAR(30),
  UNI_DADS VARCHAR(30),
  CEN_TAVO VARCHAR(30),
  TER_MINA VARCHAR(30),
  FOR_CTVO VARCHAR(30),
  PRIMARY KEY (COD_EMPR)
);

-- Users of the suite: name, interface language, and the mailbox that sends alert e-mail.
-- Log-in passwords are kept by the server in its own tables, never here.
CREATE TABLE GN_USUAR (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_USUA VARCHAR(8) NOT NULL,
  NOM_USUA VARCHAR(60) NOT NULL,
  COD_LANG SMALLINT,
  IND_ACTI CHAR(1),
  USU_MBOX VARCHAR(100),
  PAS_MBOX VARCHAR(100),
  PRIMARY KEY (COD_USUA)
);

-- Companies each user may work in.
CREATE TABLE GN_UEMPR (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_USUA VARCHAR(8) NOT NULL,
  COD_EMPR SMALLINT NOT NULL,
  PRIMARY KEY (COD_USUA, COD_EMPR)
);

-- Rights of a user in a program: user type ("C" configured, "D" data entry, "A" audit) and nine
-- "S"/"N" flags (modify, insert, delete, browse, print, group update by record, group update in
-- one statement, group delete by record, group delete in one statement).
CREATE TABLE SV_PERMI (
  COD_USUA VARCHAR(8) NOT NULL,
  COD_PROG VARCHAR(20) NOT NULL,
  TIP_USUA CHAR(1) NOT NULL,
  FLA_PERM CHAR(9) NOT NULL,
  PRIMARY KEY (COD_USUA, COD_PROG)
);

-- ---------------------------------------------------------------------------------------------
-- Programs, process variables, web services
-- ---------------------------------------------------------------------------------------------

-- Programs of the suite: the path (command line or web address) that opens each one, and its
-- help file.
CREATE TABLE GN_PROGR (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_PROG VARCHAR(20) NOT NULL,
  NOM_PROG VARCHAR(80) NOT NULL,
  RUT_PROG VARCHAR(250),
  RTF_HELP VARCHAR(150),
  PRIMARY KEY (COD_PROG)
);

-- Process variables ("digiflags") each program uses.
CREATE TABLE GN_DDIGI (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_PROG VARCHAR(20) NOT NULL,
  COD_VARI CHAR(8) NOT NULL,
  PRIMARY KEY (COD_PROG, COD_VARI)
);

-- Values of the process variables, per company and country (0 = every company / country).
CREATE TABLE GN_DIGIF (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_VARI CHAR(8) NOT NULL,
  EMP_VARI SMALLINT NOT NULL,
  PAI_VARI SMALLINT NOT NULL,
  DES_VARI TEXT,
  VAL_VARI CHAR(20),
  PRIMARY KEY (COD_VARI, EMP_VARI, PAI_VARI)
);

-- Addresses of the suite's web services by kind ("EML": the interface-translation service).
CREATE TABLE GN_WEBSE (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  TIP_SERV CHAR(3) NOT NULL,
  RMT_WEBS SMALLINT NOT NULL,
  NOM_WEBS VARCHAR(60),
  WES_URLU VARCHAR(250),
  PRIMARY KEY (TIP_SERV, RMT_WEBS)
);

-- Rules of a program (read by the master form, no command acts on them).
CREATE TABLE GN_REGLA (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  FOR_REGL VARCHAR(20) NOT NULL,
  RMT_REGL INTEGER NOT NULL,
  NOM_REGL VARCHAR(80),
  IND_ACTI CHAR(1),
  SQL_REGL TEXT,
  PRIMARY KEY (FOR_REGL, RMT_REGL)
);

-- ---------------------------------------------------------------------------------------------
-- Framework: change log, notes, stored reports, charts and merge documents
-- ---------------------------------------------------------------------------------------------

-- Change log of edits and deletes. Rows are filled by position, so the column order is fixed:
-- kind, user, time, table, description, workstation addresses, workstation name, employee.
-- Append-only: there is no natural key, and a made-up one would be left empty by the writers.
CREATE TABLE GN_LOGBO (
  LOG_TIPO CHAR(1) NOT NULL,
  LOG_USUA VARCHAR(8),
  LOG_FECH TIMESTAMP,
  LOG_TABL VARCHAR(60),
  LOG_REGI TEXT,
  LOG_DIRE VARCHAR(255),
  LOG_MAQU VARCHAR(60),
  LOG_EMPL DOUBLE PRECISION
);

-- Notes and alerts about a form (CAM_NOTA empty) or about one record of it.
CREATE TABLE GN_NOTAS (
  FOR_NOTA CHAR(20) NOT NULL,
  RMT_NOTA INTEGER NOT NULL,
  CAM_NOTA CHAR(8),
  CON_CAMP CHAR(255),
  ALE_NOTA CHAR(1),
  TIP_ALER CHAR(1),
  FEC_ALER TIMESTAMP,
  CUM_ALER CHAR(1),
  TEM_NOTA CHAR(50) NOT NULL,
  PRI_ALER CHAR(1),
  COR_ALER CHAR(1),
  USU_NOTA CHAR(8),
  USU_ALTE CHAR(8),
  FEC_NOTA TIMESTAMP,
  DES_NOT1 CHAR(50),
  DES_NOT2 CHAR(50),
  DES_NOT3 CHAR(50),
  DES_NOT4 CHAR(50),
  DES_NOT5 CHAR(50),
  MOS_NOTA CHAR(1),
  LIT_NOTA TEXT,
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  PRIMARY KEY (FOR_NOTA, RMT_NOTA)
);

-- Files attached to a note (only the path is stored; the file stays where it is).
CREATE TABLE GN_NFILE (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  FOR_NOTA CHAR(20) NOT NULL,
  RMT_NOTA INTEGER NOT NULL,
  RUT_FILE VARCHAR(250) NOT NULL,
  DES_FILE VARCHAR(255),
  PRIMARY KEY (FOR_NOTA, RMT_NOTA, RUT_FILE)
);

-- Employees linked to a note.
CREATE TABLE GN_CONOT (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  FOR_NOTA CHAR(20) NOT NULL,
  RMT_NOTA INTEGER NOT NULL,
  COD_EMPR SMALLINT,
  COD_EMPL DOUBLE PRECISION NOT NULL,
  PRIMARY KEY (FOR_NOTA, RMT_NOTA, COD_EMPL)
);

-- User-defined reports of a program; REP_PLAN holds the whole report definition in the report
-- engine's own saved format.
CREATE TABLE GN_DREPO (
  ACT_USUA CHAR(8) NOT NULL,
  ACT_HORA TIMESTAMP NOT NULL,
  ACT_ESTA CHAR(1) NOT NULL,
  FOR_DREP VARCHAR(20) NOT NULL,
  RMT_DREP INTEGER NOT NULL,
  NOM_DREP VARCHAR(50) NOT NULL,
  RUT_DREP VARCHAR(150) NOT NULL,
  REP_PLAN BLOB,
  PRIMARY KEY (FOR_DREP, RMT_DREP)
);

-- Stored charts of a program; DEF_DGRA holds the chart definition of the charts library.
CREATE TABLE GN_DGRAF (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  FOR_DGRA VARCHAR(20) NOT NULL,
  RMT_DGRA INTEGER NOT NULL,
  NOM_DGRA VARCHAR(50) NOT NULL,
  DEF_DGRA BLOB,
  PRIMARY KEY (FOR_DGRA, RMT_DGRA)
);

-- Mail-merge combinations of a program: template and data file paths and the chosen fields.
CREATE TABLE GN_CWORD (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  FOR_CWOR VARCHAR(20) NOT NULL,
  RMT_CWOR INTEGER NOT NULL,
  NOM_CWOR VARCHAR(50) NOT NULL,
  RUT_PLAN VARCHAR(150),
  RUT_DATA VARCHAR(150),
  CAM_GENE VARCHAR(255),
  PRIMARY KEY (FOR_CWOR, RMT_CWOR)
);

-- ---------------------------------------------------------------------------------------------
-- Places: countries, political division, street nomenclature
-- ---------------------------------------------------------------------------------------------

-- Countries.
CREATE TABLE GN_PAISE (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_PAIS SMALLINT NOT NULL,
  NOM_PAIS VARCHAR(40) NOT NULL,
  PRIMARY KEY (COD_PAIS)
);

-- Political division of a country: a department is (dpto, 0, 0), a municipality (dpto, mpio, 0),
-- a locality (dpto, mpio, loca); NOM_MPIO names the row at every level.
CREATE TABLE GN_DIVIP (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_PAIS SMALLINT NOT NULL,
  COD_DPTO SMALLINT NOT NULL,
  COD_MPIO SMALLINT NOT NULL,
  COD_LOCA SMALLINT NOT NULL,
  NOM_MPIO VARCHAR(30) NOT NULL,
  PRIMARY KEY (COD_PAIS, COD_DPTO, COD_MPIO, COD_LOCA)
);

-- Coded street nomenclature of postal addresses: street types (NOM_ADIC "N") and address
-- complements such as interior or apartment (NOM_ADIC "S").
CREATE TABLE GN_NOMEN (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_NOME CHAR(20) NOT NULL,
  NOM_NOME CHAR(40) NOT NULL,
  NOM_ADIC CHAR(1) NOT NULL,
  PRIMARY KEY (COD_NOME)
);

-- ---------------------------------------------------------------------------------------------
-- Organisation of a company: cost centres, zones, organisation trees
-- ---------------------------------------------------------------------------------------------

-- Cost centres of a company.
CREATE TABLE GN_CCOST (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_CCOS SMALLINT NOT NULL,
  NOM_CCOS VARCHAR(70) NOT NULL,
  IND_ACTI CHAR(1),
  PRIMARY KEY (COD_EMPR, COD_CCOS)
);

-- Payroll zones of a company.
CREATE TABLE NM_UBIFI (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_UBIF VARCHAR(4) NOT NULL,
  NOM_UBIF VARCHAR(50) NOT NULL,
  PRIMARY KEY (COD_EMPR, COD_UBIF)
);

-- Organisation trees of a company: kind (IDE_ARBO, "BI" for the organisation chart), name,
-- number of levels, and CAP_FIJA "S" for the tree in use for data capture.
CREATE TABLE GN_ARBOL (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_ARBO SMALLINT NOT NULL,
  IDE_ARBO CHAR(2) NOT NULL,
  NOM_ARBO VARCHAR(40) NOT NULL,
  CAN_NIVE SMALLINT,
  CAP_FIJA CHAR(1),
  PRIMARY KEY (COD_EMPR, COD_ARBO, IDE_ARBO)
);

-- Catalogue of level values of a tree with their names.
CREATE TABLE GN_NIVEL (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_ARBO SMALLINT NOT NULL,
  IDE_ARBO CHAR(2) NOT NULL,
  NUM_NIVE SMALLINT NOT NULL,
  COD_NIVE SMALLINT NOT NULL,
  IDE_NIVE INTEGER NOT NULL,
  NOM_NIVE VARCHAR(90) NOT NULL,
  PRIMARY KEY (COD_EMPR, COD_ARBO, IDE_ARBO, NUM_NIVE, COD_NIVE, IDE_NIVE)
);

-- Nodes of a tree: node key RMT_ANIV (unique in the company), parent key RMT_ANTE (0 for a
-- root), level 1-7, level value; EST_ACTI "S" marks an inactive node, PER_MOVI "S" a node that
-- admits movements.
CREATE TABLE GN_ANIVE (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_ARBO SMALLINT NOT NULL,
  IDE_ARBO CHAR(2) NOT NULL,
  RMT_ANIV INTEGER NOT NULL,
  RMT_ANTE INTEGER NOT NULL,
  NUM_NIVE SMALLINT NOT NULL,
  COD_NIVE SMALLINT NOT NULL,
  IDE_NIVE INTEGER NOT NULL,
  EST_ACTI CHAR(1),
  PER_MOVI CHAR(1),
  PRIMARY KEY (COD_EMPR, COD_ARBO, IDE_ARBO, RMT_ANIV)
);

-- ---------------------------------------------------------------------------------------------
-- Employees, positions and contracts
-- ---------------------------------------------------------------------------------------------

-- Positions of a company.
CREATE TABLE BI_CARGO (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_CARG VARCHAR(6) NOT NULL,
  NOM_CARG VARCHAR(40) NOT NULL,
  PRIMARY KEY (COD_EMPR, COD_CARG)
);

-- Employees' personal data; COD_EMPL is the identification number.
CREATE TABLE BI_EMPLE (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_EMPL DOUBLE PRECISION NOT NULL,
  TIP_DOCU CHAR(2),
  NOM_EMPL VARCHAR(25) NOT NULL,
  APE_EMPL VARCHAR(40) NOT NULL,
  COD_INTE VARCHAR(12),
  SEX_EMPL CHAR(1),
  NAC_IONA VARCHAR(20),
  FEC_NACI DATE,
  EST_CIVI CHAR(1),
  DIR_EMPL VARCHAR(100),
  TEL_EMPL VARCHAR(20),
  BOX_MAIL VARCHAR(100),
  PRIMARY KEY (COD_EMPR, COD_EMPL)
);

-- Employment contracts: IND_ACTI "A" active, "I" inactive, "P" pensioned, "J" retired,
-- "B" beneficiary; position, cost centre, payroll attributes and the organisation unit (tree,
-- level codes of the path, node key RMT_NIVE) the contract hangs from.
CREATE TABLE NM_CONTR (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_EMPL DOUBLE PRECISION NOT NULL,
  NRO_CONT VARCHAR(12) NOT NULL,
  IND_ACTI CHAR(1) NOT NULL,
  COD_CARG VARCHAR(6),
  COD_CCOS SMALLINT,
  COD_CENP SMALLINT,
  COD_AREA SMALLINT,
  COD_GPRO SMALLINT,
  COD_TNOM SMALLINT,
  TIP_CONT CHAR(1),
  TIP_SALA CHAR(1),
  FOR_PAGO CHAR(1),
  COD_ARBO SMALLINT,
  IDE_ARBO CHAR(2),
  COD_NIV1 INTEGER,
  COD_NIV2 INTEGER,
  COD_NIV3 INTEGER,
  COD_NIV4 INTEGER,
  COD_NIV5 INTEGER,
  COD_NIV6 INTEGER,
  COD_NIV7 INTEGER,
  RMT_NIVE INTEGER,
  FEC_INGR DATE,
  FEC_RETI DATE,
  SAL_BASI NUMERIC(14,2),
  PRIMARY KEY (COD_EMPR, COD_EMPL, NRO_CONT)
);

-- ---------------------------------------------------------------------------------------------
-- Physical work locations (occupational health)
-- ---------------------------------------------------------------------------------------------

-- Physical work locations of a company: organisation unit (cost centre, dependency node and its
-- level path), postal address, building, floor, extension and zone. RMT_UBIF is numbered by the
-- server per company. Contact phone and e-mail; CAP_MAXI the most occupants it may hold (null: no
-- limit); IND_ACTI "S" active, "N" closed (null counts as active), FEC_CIER the day it was closed.
CREATE TABLE SO_UBIFI (
  ACT_USUA CHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  COD_CCOS SMALLINT,
  RMT_NIVE INTEGER,
  RMT_UBIF INTEGER NOT NULL,
  COD_ARBO SMALLINT,
  IDE_ARBO CHAR(2),
  COD_NIV1 INTEGER,
  COD_NIV2 INTEGER,
  COD_NIV3 INTEGER,
  COD_NIV4 INTEGER,
  COD_NIV5 INTEGER,
  COD_NIV6 INTEGER,
  COD_NIV7 INTEGER,
  COD_PAIS SMALLINT,
  COD_DPTO SMALLINT,
  COD_MPIO SMALLINT,
  DIR_UBIC VARCHAR(200),
  EDI_FICI CHAR(50),
  NRO_PISO CHAR(10),
  EXT_CORP CHAR(20),
  COD_ZONA VARCHAR(4),
  CAS_CONT INTEGER,
  ADJ_GUID VARCHAR(36),
  TEL_UBIC VARCHAR(30),
  EMA_UBIC VARCHAR(100),
  CAP_MAXI INTEGER,
  IND_ACTI CHAR(1),
  FEC_CIER DATE,
  PRIMARY KEY (COD_EMPR, RMT_UBIF)
);

-- Employee contracts assigned to a location, with the employee's extension there.
CREATE TABLE SO_UBIEM (
  ACT_USUA VARCHAR(8),
  ACT_HORA TIMESTAMP,
  ACT_ESTA CHAR(1),
  COD_EMPR SMALLINT NOT NULL,
  RMT_UBIF INTEGER NOT NULL,
  COD_EMPL DOUBLE PRECISION NOT NULL,
  NRO_CONT VARCHAR(12) NOT NULL,
  EXT_EMPL VARCHAR(20),
  PRIMARY KEY (COD_EMPR, RMT_UBIF, COD_EMPL, NRO_CONT)
);
